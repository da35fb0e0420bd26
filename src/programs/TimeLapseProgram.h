#pragma once

#include "base/Clock.h"
#include "base/RetryPolicy.h"
#include "base/RunToken.h"
#include "link/ZunoError.h"
#include "programs/ShootingProgram.h"
#include "programs/TimeLapseRules.h"

#include <QDateTime>
#include <QString>
#include <optional>

// A time-lapse job that the box runs by itself: the program sends the job
// (1015), watches its progress with one poll (1017) a second after each reply,
// and cancels it (1016). A job outlives whoever started it, so probe() finds
// one that already runs.
class TimeLapseProgram : public ShootingProgram {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Running, Cancelling };
    Q_ENUM(State)

    using Settings = TimeLapseRules::Settings;
    using Refusal = TimeLapseRules::Refusal;
    using Progress = TimeLapseRules::Progress;

    static constexpr qint64 kPollWaitMs = 1000;
    // Failed polls in a row before the program says it lost contact.
    static constexpr int kLostContactAfter = 3;
    // The usual rhythm until contact counts as lost, then a gentle back-off.
    static constexpr RetryPolicy kPollRetry =
        RetryPolicy::backingOff(kLostContactAfter - 1, kPollWaitMs, 2 * kPollWaitMs, 8000);

    explicit TimeLapseProgram(Clock& clock = Clock::system(), QObject* parent = nullptr);

    // The wait before the poll after `failedPolls` failures in a row.
    static qint64 pollWaitAfter(int failedPolls) { return kPollRetry.delayAfter(failedPolls); }

    // Sends the job (afMode from the preferences); refused while a run is
    // under way or when the settings are invalid.
    std::optional<Refusal> start(const Settings& settings);
    // Cancels the job; while the start is still on its way, right after it.
    void cancel();
    // Asks the box once whether a job runs; if so the program follows it.
    // Only when idle; probeFinished reports the answer.
    void probe();

    State state() const { return m_state; }
    bool lostContact() const { return m_lostContact; }
    std::optional<Progress> progress() const { return m_progress; }
    // The interval of the followed job, when known (this program sent it, or
    // the preferences remember it as the last job sent to this box).
    std::optional<qint64> intervalSeconds() const { return m_intervalSeconds; }
    // Seconds from the last progress until the last frame; unknown without
    // the interval.
    std::optional<qint64> remainingSeconds() const;
    std::optional<QDateTime> endTime() const;
    // The error of the last failed request (start, poll, cancel, probe).
    OptionalError lastError() const { return m_lastError; }
    // The last run ended (Failed) with the box refusing every status read:
    // nothing tells whether the job completed.
    bool endUnknown() const { return m_endUnknown; }

    // The two labels of the panel: the clock and the counter; empty without
    // progress.
    QString clockLabelText() const;
    QString shotLabelText() const;

    bool isRunning() const override { return m_state != State::Idle; }
    void requestStop() override { cancel(); }
    QString progressText() const override;
    bool continuesOnBox() const override { return true; }

signals:
    void stateChanged(TimeLapseProgram::State state);
    void lostContactChanged(bool lost);
    void probeFinished(bool running);

private:
    void setState(State state);
    void setLostContact(bool lost);
    // Starts a run in `state` (the caller has set what the run knows).
    RunToken::Ticket beginRun(State state);
    // Frames taken so far, as the last progress told.
    int taken() const;
    void onStartReply(const RunToken::Ticket& run, const OptionalError& error);
    void startPolling(qint64 firstWaitMs);
    void poll(const RunToken::Ticket& polls);
    void onPollReply(const RunToken::Ticket& polls, const std::optional<QString>& reply,
                     const OptionalError& error);
    void sendCancel(const RunToken::Ticket& run);
    void acceptProgress(const Progress& progress);
    void jobGone();
    void finish(ProgramEnd::Kind kind, const QString& reason, int done);
    void rememberJob(const Settings& settings) const;
    std::optional<qint64> rememberedInterval(const Progress& progress) const;

    Clock& m_clock;
    RunToken m_runs;
    RunToken m_polls;
    RunToken m_probes;
    State m_state = State::Idle;
    bool m_lostContact = false;
    bool m_cancelWanted = false;
    bool m_endUnknown = false;
    int m_failedPolls = 0;
    int m_boxRefusals = 0; // error replies of the box in a row
    int m_planned = 0;
    std::optional<Settings> m_sent;
    std::optional<qint64> m_intervalSeconds;
    std::optional<Progress> m_progress;
    // When the job was accepted or the last progress arrived (program clock
    // and wall clock).
    qint64 m_sinceMs = 0;
    QDateTime m_sinceWall;
    OptionalError m_lastError;
};
