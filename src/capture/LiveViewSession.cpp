/*
 * Keeps a loop of frame requests running between a start and an end command to the camera. The
 * start's completion sends the first request, and each arrival, good or failed, leads to the next
 * one. All of them go through requestFrame(), which does nothing while a flag forbids a request,
 * so it may be called at any time. Completions hop back to the thread that made the call before
 * they touch a member, and tickets discard those that a later switch press has overtaken.
 */
#include "capture/LiveViewSession.h"

#include "base/ThreadHop.h"
#include "link/commands/EndLiveViewSocketClient.h"
#include "link/commands/GetAfareaLiveViewSocketClient.h"
#include "link/commands/StartLiveViewSocketClient.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>

LiveViewSession::LiveViewSession(QObject* parent, Clock& clock)
    : QObject(parent)
    , m_clock(clock) {}

void LiveViewSession::setFrameRate(int framesPerSecond) {
    m_frameRate = std::max(framesPerSecond, 0);
}

int LiveViewSession::frameIntervalMs(int framesPerSecond) {
    // Rounded to whole milliseconds: 30 a second gives 33, 60 gives 17, and anything above 2000
    // gives 0, which means no pacing.
    return framesPerSecond > 0 ? qRound(1000.0 / framesPerSecond) : 0;
}

void LiveViewSession::switchOn() {
    m_activating = true;
    m_suspended = false;
    if (m_state == State::Starting || m_state == State::On) {
        requestFrame(); // resumes a suspended loop; never a second one
        return;
    }
    m_state = State::Starting;
    // Also outdates the completion of a switchOff() still under way, which would otherwise set Off
    // over this start.
    const RunToken::Ticket run = m_runs.begin();
    const ThreadHop back = ThreadHop::toCurrentThread(this);
    StartLiveViewSocketClient::sharedClient().startLiveView(
        [this, run, back](std::optional<QString>, OptionalError error) {
            back.post([this, run, error] {
                // Switched off (or on again) in the meantime: that press decides.
                if (!run.isCurrent())
                    return;
                if (error) {
                    qWarning().noquote() << "live view did not start:" << error->description;
                    m_state = State::Off;
                    emit startFailed(*error);
                    return;
                }
                m_state = State::On;
                m_failures = 0;
                emit started();
                requestFrame();
            });
        });
}

void LiveViewSession::switchOff(bool movieMode) {
    m_activating = false;
    // A cancelled wait returns before it clears its pending flag, so the flags are cleared here;
    // left set, they would block requestFrame() after the next switchOn().
    m_retry.cancel();
    m_retryPending = false;
    m_pacing.cancel();
    m_pacePending = false;
    const RunToken::Ticket run = m_runs.begin();
    if (movieMode) {
        m_state = State::Off;
        emit stopped();
        return;
    }
    m_state = State::Stopping;
    const ThreadHop back = ThreadHop::toCurrentThread(this);
    EndLiveViewSocketClient::sharedClient().endLiveView(
        [this, run, back](std::optional<QString>, OptionalError) {
            // The end command's error is ignored: the session becomes Off either way.
            back.post([this, run] {
                if (!run.isCurrent())
                    return;
                m_state = State::Off;
                emit stopped();
            });
        });
}

// A request already out when recording begins still delivers its frame; the loop then rests at
// requestFrame() until recording ends. Suspending works the same way.
void LiveViewSession::setMovieRecording(bool recording) {
    m_recording = recording;
    if (!recording)
        requestFrame();
}

void LiveViewSession::setSuspended(bool suspended) {
    m_suspended = suspended;
    if (!suspended)
        requestFrame();
}

qint64 LiveViewSession::monotonicMs() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

void LiveViewSession::requestFrame() {
    // One request at a time: a frame still out from before a quick off/on
    // is taken up by the new run when it arrives.
    if (m_outstanding || m_state != State::On || !m_activating || m_recording || m_suspended ||
        m_retryPending || m_pacePending)
        return;
    // Checked last because it may arm a timer, which makes sense only when nothing else forbids
    // the request.
    if (pace())
        return;
    m_outstanding = true;
    m_lastSentMs = m_clock.nowMs();
    m_requestedMs = monotonicMs();
    ++m_requestsSent;
    const QSizeF size = m_viewSize ? m_viewSize() : QSizeF();
    const ThreadHop back = ThreadHop::toCurrentThread(this);
    GetAfareaLiveViewSocketClient::sharedClient().getAfareaLiveView(
        size, [this, back](std::optional<QImage> image, std::optional<FocusModel> focus,
                           OptionalError error) {
            // Ready frames come on the GUI thread, errors and short replies on
            // the link thread: one hop for all of them keeps the order.
            back.post([this, image = std::move(image), focus = std::move(focus),
                       error = std::move(error)]() mutable {
                frameArrived(std::move(image), std::move(focus), std::move(error));
            });
        });
}

bool LiveViewSession::pace() {
    // Waits from the previous request, so that the time the box takes to
    // answer counts towards the interval and the rate is what was asked.
    const int interval = frameIntervalMs(m_frameRate);
    // The last send time outlives a switch off and on, so quick toggling cannot beat the frame
    // rate.
    if (interval <= 0 || !m_lastSentMs)
        return false;
    // At 30 a second, with the last request at 1000 and now 1012, the wait is 21 ms; at 1040 it is
    // negative and the request goes out at once.
    const qint64 wait = *m_lastSentMs + interval - m_clock.nowMs();
    if (wait <= 0)
        return false;
    m_pacePending = true;
    m_clock.after(wait, this, [this, paced = m_pacing.begin()] {
        if (!paced.isCurrent())
            return;
        m_pacePending = false;
        requestFrame();
    });
    return true;
}

void LiveViewSession::frameArrived(std::optional<QImage> image, std::optional<FocusModel> focus,
                                   OptionalError error) {
    // Cleared before anything else, even for a dropped frame, or requestFrame() would refuse every
    // later request.
    m_outstanding = false;
    if (m_state != State::On || !m_activating)
        return; // switched off: the frame is dropped and no request follows
    // A missing or null image without an error counts as a failure too, but sets neither of the
    // two cause flags.
    const bool good = !error && image && !image->isNull();
    if (!good) {
        ++m_failures;
        m_undecodable = error && error->code == ZunoErrorCode::UnknownError;
        m_lostBox = error && !m_undecodable && !error->isBoxReply();
        const int delay = retryDelayMs(m_failures);
        if (delay > 0) {
            // Holds off requests from elsewhere, such as setSuspended(false), so that they cannot
            // cut the pause short.
            m_retryPending = true;
            m_clock.after(delay, this, [this, pause = m_retry.begin()] {
                if (!pause.isCurrent())
                    return;
                m_retryPending = false;
                requestFrame();
            });
        } else {
            requestFrame();
        }
        emit frameFailed();
        return;
    }
    m_failures = 0;
    m_undecodable = false;
    m_lostBox = false;
    // Copied before requestFrame(), which may overwrite m_requestedMs with the next request's
    // time.
    m_deliveredRequestedMs = m_requestedMs;
    requestFrame();
    emit frameReady(*image, focus.value_or(FocusModel()));
}
