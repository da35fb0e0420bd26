/*
 * Follows a time-lapse job that the box carries out alone. A run begins in start(), once the box
 * takes the job, or in probe(), when a job is found; both lead to one chain of polls whose replies
 * refresh the progress until jobGone() or a confirmed cancel calls finish(). Separate tokens for
 * runs, polls and probes let one kind of request go stale without the others. The last progress
 * and the time it arrived are the base for the remaining time and the end time. State changes go
 * through setState(), which tells listeners at once, so data they may read is set before it.
 */
#include "programs/TimeLapseProgram.h"

#include "base/PreferenceKeys.h"
#include "base/ZUNODefaults.h"
#include "link/commands/AddTimeLapseSocketClient.h"
#include "link/commands/DeleteTimeLapseSocketClient.h"
#include "link/commands/GetTimeLapseSocketClient.h"
#include "link/table/CommandNumbers.h"

#include <QVariantMap>
#include <algorithm>
#include <climits>

using namespace TimeLapseRules;

TimeLapseProgram::TimeLapseProgram(Clock& clock, QObject* parent)
    : ShootingProgram(parent)
    , m_clock(clock) {}

// Nothing is stored or sent until both checks pass. The settings, interval and planned count are
// filled in before beginRun(), whose signals may make listeners read them.
std::optional<TimeLapseProgram::Refusal> TimeLapseProgram::start(const Settings& settings) {
    if (m_state != State::Idle)
        return Refusal{QStringLiteral("TimeLapse Running"),
                       QStringLiteral("a time-lapse job is already under way")};
    if (auto refusal = validate(settings))
        return refusal;
    m_sent = settings;
    m_intervalSeconds = settings.intervalTotal();
    m_planned = int(std::min<qint64>(settings.frames, INT_MAX));
    const RunToken::Ticket run = beginRun(State::Starting);
    Q_EMIT progressChanged();
    const QString param = parameterText(settings, ZUNODefaults::afMode() ? 1 : 0);
    AddTimeLapseSocketClient::sharedClient().addTimeLapse(
        RequestCode::AddTimeLapse, param,
        m_home.relay(run, [this, run](const std::optional<QString>&, const OptionalError& error) {
            onStartReply(run, error);
        }));
    return std::nullopt;
}

// The ticket is drawn before setState() because a listener told of Running may call cancel() at
// once, and that sends with m_runs.current().
RunToken::Ticket TimeLapseProgram::beginRun(State state) {
    // What finish() clears is clear already; only the last error may stay
    // from an idle request.
    m_probes.cancel();
    m_lastError.reset();
    m_endUnknown = false;
    const RunToken::Ticket run = m_runs.begin();
    setState(state);
    return run;
}

// Reads 0 without progress, so callers have to ask before finish() clears m_progress.
int TimeLapseProgram::taken() const {
    return m_progress ? int(std::min<qint64>(m_progress->taken, INT_MAX)) : 0;
}

void TimeLapseProgram::onStartReply(const RunToken::Ticket& run, const OptionalError& error) {
    if (error) {
        m_lastError = error;
        finish(ProgramEnd::Kind::Failed,
               QStringLiteral("The box did not take the job: %1").arg(error->description), 0);
        return;
    }
    // Remembered only once the box has taken the job, so a refused one does not replace the record
    // that rememberedInterval() reads. It comes before the cancel check because the job exists on
    // the box even if it is about to be deleted.
    rememberJob(*m_sent);
    // Until the first progress arrives, the remaining time counts from this acceptance.
    m_sinceMs = m_clock.nowMs();
    m_sinceWall = QDateTime::currentDateTime();
    // cancel() was called while the start was on its way. The run goes straight to the delete
    // request and reaches Running only if that fails.
    if (m_cancelWanted) {
        sendCancel(run);
        return;
    }
    setState(State::Running);
    Q_EMIT progressChanged();
    startPolling(0);
}

void TimeLapseProgram::startPolling(qint64 firstWaitMs) {
    // A new ticket makes the timers of an earlier chain do nothing, so two chains do not poll side
    // by side.
    const RunToken::Ticket polls = m_polls.begin();
    if (firstWaitMs <= 0) {
        poll(polls);
        return;
    }
    m_clock.after(firstWaitMs, this, [this, polls] {
        if (polls.isCurrent())
            poll(polls);
    });
}

void TimeLapseProgram::poll(const RunToken::Ticket& polls) {
    GetTimeLapseSocketClient::sharedClient().getTimeLapse(m_home.relay(
        polls, [this, polls](const std::optional<QString>& reply, const OptionalError& error) {
            onPollReply(polls, reply, error);
        }));
}

// Sorts a reply into three cases: the box refuses, the link fails, or a status arrives. Each
// failure resets the other kind's count, so two refusals, a link failure and two more refusals do
// not end the run. Link failures alone never end it; they raise the lost-contact mark and stretch
// the wait.
void TimeLapseProgram::onPollReply(const RunToken::Ticket& polls,
                                   const std::optional<QString>& reply,
                                   const OptionalError& error) {
    if (!polls.isCurrent() || m_state != State::Running)
        return;
    if (error && error->isBoxReply()) {
        // The box itself refuses to report a job: once may be a hiccup, a
        // few times in a row means there is none to follow.
        m_lastError = error;
        m_failedPolls = 0;
        setLostContact(false);
        if (++m_boxRefusals >= kLostContactAfter) {
            if (!m_progress) {
                // Never read once: a complete job and a refused one look the same.
                m_endUnknown = true;
                finish(ProgramEnd::Kind::Failed,
                       QStringLiteral("The box did not report the job, so how it ended is "
                                      "unknown: %1")
                           .arg(error->text()),
                       0);
                return;
            }
            // Progress was read earlier in this run, so jobGone() can judge from it whether the
            // job was due to end.
            jobGone();
            return;
        }
    } else if (error) {
        // The job runs on the box whatever happens to the link: keep asking.
        m_lastError = error;
        m_boxRefusals = 0;
        ++m_failedPolls;
        if (m_failedPolls >= kLostContactAfter)
            setLostContact(true);
    } else {
        m_failedPolls = 0;
        m_boxRefusals = 0;
        setLostContact(false);
        // A reply without text is parsed as an empty string, which holds no progress and so counts
        // as "no job".
        const std::optional<Progress> progress = parseProgress(reply.value_or(QString()));
        if (!progress) {
            jobGone();
            return;
        }
        acceptProgress(*progress);
    }
    // After a refusal m_failedPolls is 0, so the next poll waits as long as after a good reply.
    // The ticket is tested again when the timer fires, since a cancel may have come in between.
    const qint64 waitMs = pollWaitAfter(m_failedPolls);
    m_clock.after(waitMs, this, [this, polls] {
        if (polls.isCurrent())
            poll(polls);
    });
}

void TimeLapseProgram::acceptProgress(const Progress& progress) {
    m_progress = progress;
    // Both marks move with each progress because secondsToNext counts from the moment of its
    // reply.
    m_sinceMs = m_clock.nowMs();
    m_sinceWall = QDateTime::currentDateTime();
    // The box's own total replaces the planned count; if it cannot be read, the earlier count
    // stays.
    if (const auto total = progress.totalFrames())
        m_planned = int(std::clamp<qint64>(*total, 0, INT_MAX));
    Q_EMIT progressChanged();
}

void TimeLapseProgram::jobGone() {
    // The box reports no job: it finished, unless it was due to run on (then
    // something else ended it on the box).
    const int done = taken();
    // Without any progress read, only the clock can tell that the job ran out.
    bool complete = false;
    // A total that cannot be read counts as complete. Otherwise one frame may be missing, as the
    // last can be taken between two polls: 49 of 50 is complete, 30 of 50 goes on to the clock
    // test.
    if (m_progress)
        complete =
            !m_progress->totalFrames() || m_progress->taken + 1 >= *m_progress->totalFrames();
    if (!complete) {
        // One poll wait is granted as slack: with 465 s left at the last mark, the job counts as
        // complete once 464 s have passed.
        if (const auto remaining = remainingSeconds())
            complete = m_clock.nowMs() - m_sinceMs + kPollWaitMs >= *remaining * 1000;
    }
    if (complete)
        finish(ProgramEnd::Kind::Completed, QString(), m_planned);
    else
        finish(ProgramEnd::Kind::Cancelled,
               QStringLiteral("The job ended on the box after %1 of %2 frames")
                   .arg(done)
                   .arg(m_planned),
               done);
}

// A second call while cancelling does nothing, so one delete request is out at a time.
void TimeLapseProgram::cancel() {
    switch (m_state) {
    case State::Idle:
    case State::Cancelling:
        return;
    case State::Starting:
        // The job may still be taken; cancel it as soon as the box answers.
        m_cancelWanted = true;
        setState(State::Cancelling);
        return;
    case State::Running:
        // Polling rests while the delete is under way; sendCancel() starts it again if the request
        // fails.
        m_polls.cancel();
        sendCancel(m_runs.current());
        return;
    }
}

// Serves both a cancel of a running job and one held back until the start was answered. A failed
// delete does not end the run, because the job may still be taking frames.
void TimeLapseProgram::sendCancel(const RunToken::Ticket& run) {
    m_cancelWanted = false;
    setState(State::Cancelling);
    DeleteTimeLapseSocketClient::sharedClient().deleteTimeLapse(
        m_home.relay(run, [this](const std::optional<QString>&, const OptionalError& error) {
            if (error) {
                // Still running on the box: follow it again so that the
                // user can try once more.
                m_lastError = error;
                setState(State::Running);
                // The cancel was not confirmed; the program can cancel again.
                Q_EMIT stopFailed(
                    QStringLiteral("The box did not cancel the job: %1").arg(error->description));
                startPolling(0);
                return;
            }
            // taken() is evaluated before finish() clears the progress it reads.
            finish(ProgramEnd::Kind::Cancelled, QString(), taken());
        }));
}

void TimeLapseProgram::probe() {
    if (m_state != State::Idle)
        return;
    const RunToken::Ticket probe = m_probes.begin();
    GetTimeLapseSocketClient::sharedClient().getTimeLapse(m_home.relay(
        probe, [this](const std::optional<QString>& reply, const OptionalError& error) {
            // A start() made while the probe was out owns the program now; this answer is dropped
            // and probeFinished is not emitted for it.
            if (m_state != State::Idle)
                return;
            m_probes.cancel();
            if (error) {
                m_lastError = error;
                Q_EMIT probeFinished(false);
                return;
            }
            const std::optional<Progress> progress = parseProgress(reply.value_or(QString()));
            if (!progress) {
                Q_EMIT probeFinished(false);
                return;
            }
            // Cleared because acceptProgress() sets it only when the box gives a readable total;
            // the count of an earlier job would otherwise stay.
            m_planned = 0;
            m_intervalSeconds = rememberedInterval(*progress);
            beginRun(State::Running);
            acceptProgress(*progress);
            // The first progress is already in hand, so the chain begins with a wait, unlike after
            // start().
            startPolling(kPollWaitMs);
            Q_EMIT probeFinished(true);
        }));
}

// The one way out of a run. Tickets, counters and progress are cleared before the state turns
// Idle, and `ended` comes last, so its listener finds an idle program and may start the next job.
// The last error, the interval and endUnknown() stay readable afterwards.
void TimeLapseProgram::finish(ProgramEnd::Kind kind, const QString& reason, int done) {
    m_runs.cancel();
    m_polls.cancel();
    m_cancelWanted = false;
    m_failedPolls = 0;
    m_boxRefusals = 0;
    m_progress.reset();
    m_sent.reset();
    setLostContact(false);
    // Copied first: a listener of the state change may start a new run, which overwrites
    // m_planned.
    const int planned = m_planned;
    setState(State::Idle);
    Q_EMIT progressChanged();
    Q_EMIT ended(ProgramEnd{kind, reason, done, planned});
}

void TimeLapseProgram::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
    // Going from Running to Cancelling changes the state but not isRunning(), so runningChanged
    // stays quiet there.
    noteRunning();
}

void TimeLapseProgram::setLostContact(bool lost) {
    if (m_lostContact == lost)
        return;
    m_lostContact = lost;
    Q_EMIT lostContactChanged(lost);
    // progressText() shows the lost contact, so the line has to be read again.
    Q_EMIT progressChanged();
}

// The progress reply carries no interval. Without this record, a job found by probe() would have
// no known end time.
void TimeLapseProgram::rememberJob(const Settings& settings) const {
    ZUNODefaults::setAndSyncObject(
        QVariantMap{{QStringLiteral("box"), ZUNODefaults::ipAddress()},
                    {QStringLiteral("frames"), settings.frames},
                    {QStringLiteral("interval"), settings.intervalTotal()}},
        QString::fromLatin1(PreferenceKeys::kTimeLapseLastJobKey));
}

std::optional<qint64> TimeLapseProgram::rememberedInterval(const Progress& progress) const {
    const QVariantMap job =
        ZUNODefaults::objectForKey(QString::fromLatin1(PreferenceKeys::kTimeLapseLastJobKey))
            .toMap();
    // Only the same box running a job of the same length is that job.
    if (job.value(QStringLiteral("box")).toString() != ZUNODefaults::ipAddress() ||
        !progress.totalFrames() ||
        job.value(QStringLiteral("frames")).toLongLong() != *progress.totalFrames())
        return std::nullopt;
    // A missing or unreadable interval converts to 0 and counts as unknown.
    const qint64 interval = job.value(QStringLiteral("interval")).toLongLong();
    return interval > 0 ? std::optional<qint64>(interval) : std::nullopt;
}

std::optional<qint64> TimeLapseProgram::remainingSeconds() const {
    if (!m_intervalSeconds)
        return std::nullopt;
    if (m_progress) {
        const auto total = m_progress->totalFrames();
        if (!total)
            return std::nullopt;
        // The next frame is covered by secondsToNext, hence the minus one. With 3 of 50 taken, 5 s
        // to the next and a 10 s interval, 46 intervals follow: 5 + 460 = 465 s.
        const qint64 after = std::max<qint64>(0, *total - m_progress->taken - 1);
        return std::max<qint64>(0, m_progress->secondsToNext) + after * *m_intervalSeconds;
    }
    // Before any progress, the sent settings give the estimate. Frames have one gap fewer than
    // their number: a 60 s delay and 5 frames 10 s apart make 100 s.
    if (m_sent && m_sinceWall.isValid())
        return m_sent->delayTotal() + (m_sent->frames - 1) * *m_intervalSeconds;
    return std::nullopt;
}

std::optional<QDateTime> TimeLapseProgram::endTime() const {
    const auto remaining = remainingSeconds();
    if (!remaining || !m_sinceWall.isValid())
        return std::nullopt;
    // Added to the time of the last mark, not to the present, so the end does not drift between
    // two replies.
    return m_sinceWall.addSecs(*remaining);
}

QString TimeLapseProgram::clockLabelText() const {
    return m_progress ? clockText(m_progress->secondsToNext) : QString();
}

QString TimeLapseProgram::shotLabelText() const {
    return m_progress ? shotText(*m_progress) : QString();
}

// While running, the line joins up to four parts, for example "Shot 4/50 · next in 00:00:05 · ends
// 14:30".
QString TimeLapseProgram::progressText() const {
    switch (m_state) {
    case State::Idle:
        return QString();
    case State::Starting:
        return QStringLiteral("Starting the time-lapse…");
    case State::Cancelling:
        return QStringLiteral("Cancelling…");
    case State::Running:
        break;
    }
    QStringList parts;
    if (m_lostContact)
        parts << QStringLiteral("Lost contact with the box");
    if (m_progress)
        parts << shotText(*m_progress)
              << QStringLiteral("next in %1").arg(clockText(m_progress->secondsToNext));
    else
        parts << QStringLiteral("Waiting for the box");
    if (const auto end = endTime()) {
        // An end on another day carries the weekday, as a bare time would read as today's.
        const bool today = end->date() == QDateTime::currentDateTime().date();
        parts << QStringLiteral("ends %1").arg(
            end->toString(today ? QStringLiteral("HH:mm") : QStringLiteral("ddd HH:mm")));
    } else {
        parts << QStringLiteral("end time unknown");
    }
    return parts.join(QStringLiteral(" · "));
}
