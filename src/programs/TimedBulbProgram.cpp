/*
 * Runs one timed bulb exposure on the camera. After enterProgram(), start() sends the open
 * request, opened() starts the clock on its reply, and close() with sendClose() ends the exposure;
 * finish() reports the result and returns to Idle. Stopping or leaving during a run only sets
 * flags or closes early, so the shutter is dealt with before the program is left. One token covers
 * an exposure, another entering and leaving. The three time marks are -1 until their event
 * happens, and the exposed time is worked out from them.
 */
#include "programs/TimedBulbProgram.h"

#include "base/TraceLog.h"
#include "link/commands/CameraSendCMDClient.h"
#include "link/table/CommandNumbers.h"

#include <QLoggingCategory>
#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcBulb, "zuno.programs.bulb", QtInfoMsg)

namespace {
QString wholeSeconds(qint64 ms) {
    // Cuts to whole seconds: 1999 ms reads "1 s".
    return QStringLiteral("%1 s").arg(std::max<qint64>(ms, 0) / 1000);
}
} // namespace

TimedBulbProgram::TimedBulbProgram(Clock& clock, QObject* parent)
    : ShootingProgram(parent)
    , m_clock(clock) {}

// The request goes out without relay or retry, since no object will be left to handle a reply; the
// handler therefore captures nothing.
TimedBulbProgram::~TimedBulbProgram() {
    // Never leave the shutter open behind a panel that went away.
    if (isRunning())
        CameraSendCMDClient::sharedClient().cameraSendRequestCMD(
            RequestCode::BulbClose, [](std::optional<QByteArray>, OptionalError) {});
}

// Returns -1 for a length out of range. One second is added to the chosen one: 0 min 0 s exposes
// for 1 s, 1 min 30 s for 91 s, so a valid length is never zero.
int TimedBulbProgram::exposureSeconds(int minutes, int seconds) {
    if (minutes < 0 || minutes > kMaxMinutes || seconds < 0 || seconds > kMaxSeconds)
        return -1;
    return minutes * 60 + seconds + 1;
}

bool TimedBulbProgram::setLength(int minutes, int seconds) {
    // Refused during a run because m_plannedSeconds feeds the remaining time and the final report.
    if (isRunning() || exposureSeconds(minutes, seconds) < 0)
        return false;
    m_minutes = minutes;
    m_seconds = seconds;
    m_plannedSeconds = exposureSeconds(minutes, seconds);
    emit progressChanged();
    return true;
}

// Counts up to now while exposing, up to the last close request while its confirmation is awaited,
// and up to the confirmed close afterwards. A shutter that was never reported open gives 0.
qint64 TimedBulbProgram::exposedMs() const {
    if (m_openedAt < 0)
        return 0;
    qint64 end = m_clock.nowMs();
    if (m_closedAt >= 0)
        end = m_closedAt;
    else if (m_state != State::Exposing && m_lastCloseSentAt >= 0)
        end = m_lastCloseSentAt;
    return std::max<qint64>(0, end - m_openedAt);
}

qint64 TimedBulbProgram::remainingMs() const {
    return std::max<qint64>(0, qint64(m_plannedSeconds) * 1000 - exposedMs());
}

bool TimedBulbProgram::isRunning() const {
    return m_state == State::Opening || m_state == State::Exposing || m_state == State::Closing;
}

QString TimedBulbProgram::progressText() const {
    const QString planned = QStringLiteral("%1 s").arg(m_plannedSeconds);
    switch (m_state) {
    case State::Opening:
        return QStringLiteral("opening the shutter for %1").arg(planned);
    case State::Exposing:
        // The 999 ms round the rest up: 500 ms into a 2 s exposure, the line says "0 s of 2 s, 2 s
        // left".
        return QStringLiteral("%1 of %2, %3 left")
            .arg(wholeSeconds(exposedMs()), planned, wholeSeconds(remainingMs() + 999));
    case State::Closing:
        return QStringLiteral("closing the shutter after %1 of %2")
            .arg(wholeSeconds(exposedMs()), planned);
    default:
        return QString();
    }
}

void TimedBulbProgram::setState(State state) {
    if (m_state == state)
        return;
    const bool wasRunning = isRunning();
    m_state = state;
    // The busy mark turns before the state is told, as the workspace expects.
    if (wasRunning != isRunning())
        emit bulbingChanged(isRunning());
    emit stateChanged(state);
    emit progressChanged();
    noteRunning();
}

// The state turns Idle before the camera answers, so start() is accepted at once. A failure shows
// only in lastError and programEntered(false); the state is not taken back.
void TimedBulbProgram::enterProgram() {
    if (m_state != State::Outside && m_state != State::Leaving)
        return;
    const RunToken::Ticket ticket = m_program.begin();
    setState(State::Idle);
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(
        RequestCode::BulbProgramOn,
        m_home.relay(ticket, [this](const std::optional<QByteArray>&, const OptionalError& error) {
            m_lastError = error;
            emit programEntered(!error);
        }));
}

void TimedBulbProgram::leaveProgram() {
    switch (m_state) {
    case State::Idle:
        sendLeave();
        break;
    // Two flags work in turn: opened() sees the stop and closes at once, then finish() sees the
    // leave and sends it.
    case State::Opening:
        m_leaveWanted = true;
        m_stopWanted = true;
        break;
    case State::Exposing:
        m_leaveWanted = true;
        close(true);
        break;
    case State::Closing:
        m_leaveWanted = true;
        break;
    case State::Outside:
    case State::Leaving:
        break;
    }
}

void TimedBulbProgram::sendLeave() {
    const RunToken::Ticket ticket = m_program.begin();
    setState(State::Leaving);
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(
        RequestCode::BulbProgramOff,
        m_home.relay(ticket, [this](const std::optional<QByteArray>&, const OptionalError& error) {
            m_lastError = error;
            // The program counts as left even after an error; programLeft(false) is what tells the
            // difference.
            setState(State::Outside);
            emit programLeft(!error);
        }));
}

// Works as a toggle: a second call while opening or exposing ends the exposure early and still
// returns true. While closing, or outside the program, it returns false.
bool TimedBulbProgram::start() {
    switch (m_state) {
    case State::Opening:
        // Ends as soon as the camera says the shutter is open.
        m_stopWanted = true;
        return true;
    case State::Exposing:
        close(true);
        return true;
    case State::Idle:
        break;
    default:
        return false;
    }
    const RunToken::Ticket ticket = m_run.begin();
    m_plannedSeconds = exposureSeconds(m_minutes, m_seconds);
    m_stopWanted = false;
    m_endedEarly = false;
    m_openError.reset();
    // Marks of the previous exposure have to go, or exposedMs() would count from them while the
    // shutter opens.
    m_openedAt = m_closedAt = m_lastCloseSentAt = -1;
    m_lastError.reset();
    setState(State::Opening);
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(
        RequestCode::BulbOpen, m_home.relay(ticket, [this, ticket](const std::optional<QByteArray>&,
                                                                   const OptionalError& error) {
            opened(ticket, error);
        }));
    return true;
}

void TimedBulbProgram::requestStop() {
    if (m_state == State::Opening)
        m_stopWanted = true;
    else if (m_state == State::Exposing)
        close(true);
}

void TimedBulbProgram::opened(RunToken::Ticket ticket, const OptionalError& error) {
    if (!ticket.isCurrent() || m_state != State::Opening)
        return;
    qCInfo(lcTrace) << "Buld shoot start";
    if (error) {
        // A lost reply may hide a shutter the box did open: close it anyway.
        m_lastError = error;
        // Kept apart from m_lastError: sendClose() picks the number of attempts by it, and the
        // final report says Failed even if the close succeeds.
        m_openError = error;
        setState(State::Closing);
        sendClose(ticket, 1);
        return;
    }
    // Timed from here: the request may have waited behind others.
    m_openedAt = m_clock.nowMs();
    // The stop came while the shutter was opening. Exposing is skipped and no timer is set.
    if (m_stopWanted) {
        close(true);
        return;
    }
    setState(State::Exposing);
    // The timer is not withdrawn on an early stop; the ticket and state tests keep it from closing
    // twice or cutting into a later exposure.
    m_clock.after(qint64(m_plannedSeconds) * 1000, this, [this, ticket] {
        if (ticket.isCurrent() && m_state == State::Exposing)
            close(false);
    });
}

void TimedBulbProgram::close(bool early) {
    m_endedEarly = early;
    setState(State::Closing);
    sendClose(m_run.current(), 1);
}

void TimedBulbProgram::sendClose(RunToken::Ticket ticket, int attempt) {
    if (!ticket.isCurrent())
        return;
    // Each attempt moves this mark, so an exposure whose first close failed is counted up to the
    // attempt that worked.
    m_lastCloseSentAt = m_clock.nowMs();
    emit progressChanged();
    // After a refused opening (the box answered) one close is enough; a
    // shutter that may be open gets every attempt.
    const bool refused = m_openError && m_openError->isBoxReply();
    const int attempts = refused ? 1 : kCloseRetry.attempts;
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(
        RequestCode::BulbClose,
        m_home.relay(ticket, [this, ticket, attempt, attempts](const std::optional<QByteArray>&,
                                                               const OptionalError& error) {
            // The run stays in Closing between attempts. The last failure falls through and is
            // reported below.
            if (error && attempt < attempts) {
                qCWarning(lcBulb) << "bulb close attempt" << attempt
                                  << "failed:" << error->description;
                m_clock.after(kCloseRetry.delayAfter(attempt), this,
                              [this, ticket, attempt] { sendClose(ticket, attempt + 1); });
                return;
            }
            qCInfo(lcTrace) << "Buld shoot over";
            ProgramEnd end;
            end.planned = m_plannedSeconds;
            // The time of sending is taken, not that of the reply, so the wait for the answer is
            // not counted as exposure.
            if (!error && m_openedAt >= 0)
                m_closedAt = m_lastCloseSentAt;
            // Rounded to the nearest second: 1499 ms gives 1, 1500 ms gives 2.
            end.done = int((exposedMs() + 500) / 1000);
            if (m_openError) {
                end.kind = ProgramEnd::Kind::Failed;
                end.done = 0;
                end.reason =
                    QStringLiteral("opening the shutter failed: %1").arg(m_openError->description);
                // More than one attempt means the box did not refuse the opening, so the shutter's
                // position is unknown.
                if (error && attempts > 1)
                    end.reason += QStringLiteral("; the shutter may still be open");
            } else if (error) {
                m_lastError = error;
                end.kind = ProgramEnd::Kind::Failed;
                end.reason = QStringLiteral("the camera did not confirm closing the shutter "
                                            "(%1): the shutter may still be open")
                                 .arg(error->description);
            } else if (m_endedEarly) {
                end.kind = ProgramEnd::Kind::Cancelled;
                end.reason =
                    QStringLiteral("ended early after %1 s of %2 s").arg(end.done).arg(end.planned);
            }
            finish(end);
        }));
}

void TimedBulbProgram::finish(ProgramEnd end) {
    m_run.cancel();
    // Taken out before the signals go. A listener of `ended` may start another exposure or leave
    // by itself; the state test below then drops this request.
    const bool leave = std::exchange(m_leaveWanted, false);
    m_stopWanted = false;
    setState(State::Idle);
    emit ended(end);
    // A leave asked for during the run goes out only now, after the close.
    if (leave && m_state == State::Idle)
        sendLeave();
}
