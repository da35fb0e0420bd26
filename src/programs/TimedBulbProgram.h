#pragma once

#include "base/Clock.h"
#include "base/RetryPolicy.h"
#include "base/RunToken.h"
#include "link/ZunoError.h"
#include "programs/ShootingProgram.h"

#include <QObject>
#include <optional>

// The timed bulb program: the camera is put into the box's bulb program
// (1030) and taken out again (1031); inside it one press opens the shutter
// (1032) and the program closes it (1033) after the chosen minutes and
// seconds plus one second. The length is timed from the reply to 1032, since
// the request may wait behind others; the close is retried and the run ends
// Failed when the camera never confirms it. Lives on the thread that made it.
class TimedBulbProgram : public ShootingProgram {
    Q_OBJECT
public:
    enum class State {
        Outside,  // the bulb program is not entered
        Idle,     // entered (1030 sent), no exposure
        Opening,  // 1032 sent
        Exposing, // the shutter is open, the close is scheduled
        Closing,  // 1033 sent (and retried)
        Leaving,  // 1031 sent
    };
    Q_ENUM(State)

    static constexpr int kMaxMinutes = 59;
    static constexpr int kMaxSeconds = 59;
    // A close that fails is sent again: the shutter may still be open.
    static constexpr RetryPolicy kCloseRetry = RetryPolicy::fixed(3, 1000);

    explicit TimedBulbProgram(Clock& clock = Clock::system(), QObject* parent = nullptr);
    // Closes a shutter that may still be open (nothing waits for the answer).
    ~TimedBulbProgram() override;

    // The exposure in seconds for a choice: minutes * 60 + seconds + 1 (the
    // camera's bulb needs that extra second). Out-of-range values give -1.
    static int exposureSeconds(int minutes, int seconds);

    State state() const { return m_state; }
    // False (nothing changes) for values outside 0-59 or while a run is on.
    bool setLength(int minutes, int seconds);
    int minutes() const { return m_minutes; }
    int seconds() const { return m_seconds; }
    // The exposure of the current or last run, in seconds (before any run:
    // the chosen length).
    int plannedSeconds() const { return m_plannedSeconds; }
    // Time the shutter has been open by this program's clock: 0 before the
    // 1032 reply, final once the close was sent.
    qint64 exposedMs() const;
    qint64 remainingMs() const;
    // An exposure is under way: from the press until the reply to the last
    // close attempt (also an error reply). The workspace's busy mark.
    bool isBulbing() const { return isRunning(); }
    // The link error behind the last failure (the 1030/1031 answers, a
    // Failed end); empty after a success.
    const OptionalError& lastError() const { return m_lastError; }

    // Sends 1030; ignored unless Outside or Leaving.
    void enterProgram();
    // Sends 1031; during an exposure the shutter is closed first (confirmed
    // or given up) and only then 1031 goes out.
    void leaveProgram();
    // The shutter-button press: opens the shutter when Idle; during an
    // exposure ends it early. False when ignored.
    bool start();

    bool isRunning() const override;
    // Ends a running exposure early: the shutter is closed.
    void requestStop() override;
    QString progressText() const override;

signals:
    void stateChanged(TimedBulbProgram::State state);
    void bulbingChanged(bool bulbing);
    // The answer to 1030 / 1031 (lastError() holds a failure).
    void programEntered(bool ok);
    void programLeft(bool ok);

private:
    void setState(State state);
    void opened(RunToken::Ticket ticket, const OptionalError& error);
    // Starts closing (once per run); `early`: the run ends cancelled when the
    // camera confirms.
    void close(bool early);
    void sendClose(RunToken::Ticket ticket, int attempt);
    void finish(ProgramEnd end);
    void sendLeave();

    Clock& m_clock;
    State m_state = State::Outside;
    int m_minutes = 0;
    int m_seconds = 0;
    int m_plannedSeconds = 1;
    bool m_stopWanted = false;  // a stop came while 1032 was in flight
    bool m_leaveWanted = false; // 1031 follows the end of the run
    bool m_endedEarly = false;  // a stop closed the shutter before its time
    OptionalError m_openError;  // 1032's failure, told once the safety close is answered
    qint64 m_openedAt = -1;     // clock time of the 1032 reply
    qint64 m_closedAt = -1;     // clock time the successful close was sent
    qint64 m_lastCloseSentAt = -1;
    OptionalError m_lastError;
    RunToken m_run;     // one exposure
    RunToken m_program; // one enter/leave
};
