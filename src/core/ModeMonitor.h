#pragma once

#include "base/Clock.h"
#include "core/ModeFlags.h"
#include "link/ZunoError.h"
#include "link/records/ModelProperty.h"

#include <QObject>
#include <memory>
#include <optional>

class QThread;
class ThreadHop;
struct ModeMonitorControl;

// The mode poll: a loop on a thread of its own that asks the camera for its
// exposure program, shutter speed and drive mode every fourth tick, keeps the
// workspace's shooting flags and ZUNOGlobal in step with the answer, and asks
// for re-detection when polls fail. At most one loop runs in the process.
// Lives on the GUI thread; poll outcomes are handled and signalled there.
class ModeMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTickMs = 1000;
    // lastMonitorCode after a successful poll.
    static constexpr long kSuccessCode = 2001;
    static constexpr long kInitialErrorDetectCount = 9;

    // `clock` times the ticks (the real one unless a test moves it by hand).
    explicit ModeMonitor(QObject* parent = nullptr, int tickMs = kDefaultTickMs,
                         Clock& clock = Clock::system());
    // Ends the loop and waits for its thread.
    ~ModeMonitor() override;

    // Starts the loop unless one already runs in the process (then false).
    bool startModeMonitor();
    // While paused, ticks send nothing; the first tick after resuming polls.
    void pauseModeMonitor();
    void resumeModeMonitor();
    // The next tick polls, whatever the countdown says.
    void pollAtNextTick();
    // Asks the loop to end after its current tick.
    void stopModeMonitor();
    bool isRunning() const;

    // Workspace flags the poll only reads.
    void setTiming(bool timing) { m_timing = timing; }
    void setVideoRecording(bool recording) { m_videoRecording = recording; }

    ModeFlags flags() const { return m_flags; }
    long lastMonitorCode() const { return m_lastMonitorCode; }
    long errorDetectCount() const { return m_errorDetectCount; }

    // Loop progress, for callers that follow the ticks.
    quint64 tickCount() const;
    quint64 pollsSent() const;
    quint64 lastPollTick() const;

    // The failure rule: updates the run-of-failures state for a failed poll
    // with this code and gives the detection flag to re-detect with, or
    // nothing when this failure asks for no re-detection.
    static std::optional<bool> redetectFlagAfterFailure(long code, long& lastMonitorCode,
                                                        long& errorDetectCount);
    // The recovery rule: a poll that succeeds after failed ones while the
    // application holds no usable camera means the camera is back.
    static bool redetectAfterSuccess(long lastMonitorCode, long connStatus);

Q_SIGNALS:
    // After every successful poll.
    void modeFlagsChanged(const ModeFlags& flags);
    void shutterButtonImageChanged(const QString& image);
    // true: refresh the burst count and show its label; false: hide it.
    void burstLabelRequested(bool show);
    // The cut flag was found set (and has been cleared).
    void settingsListReloadRequested();
    // After each poll's handling: kSuccessCode or the failed poll's code.
    void pollCompleted(long code);

private:
    // On the loop's thread; the answer reaches the monitor through `toMonitor`.
    void poll(const ThreadHop& toMonitor);
    void handlePoll(const std::optional<ModelProperty>& mode, const OptionalError& error);
    void handleFailure(long code);
    void handleSuccess(const ModelProperty& mode);
    void loopEnded();

    const int m_tickMs;
    Clock& m_clock;
    std::shared_ptr<ModeMonitorControl> m_control;
    QThread* m_thread = nullptr;

    long m_lastMonitorCode = kSuccessCode;
    long m_errorDetectCount = kInitialErrorDetectCount;
    ModeFlags m_flags;
    bool m_timing = false;
    bool m_videoRecording = false;
};
