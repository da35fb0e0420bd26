/*
 * Runs a camera recording as a state machine whose steps are chained callbacks: start() resets the
 * zoom and sets a timer, afterSettle() starts live view and then the recording, and requestFrame()
 * renews itself from its own answers. m_state decides which calls are accepted, and m_stopPending
 * carries a stop across the start phase. The ticket from start() travels with the steps, and
 * sendStop() begins a new run to make it stale.
 */
#include "capture/MovieRecorder.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "link/commands/GetVideoImageSocketClient.h"
#include "link/commands/SetLiveViewZoomSocketClient.h"
#include "link/commands/StartLiveViewSocketClient.h"
#include "link/commands/VideoRecordStartSocketClient.h"
#include "link/commands/VideoRecordStopSocketClient.h"

MovieRecorder::MovieRecorder(QObject* parent, Clock& clock)
    : QObject(parent)
    , m_clock(clock) {}

void MovieRecorder::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// With the default pause, a second call 1 s after the first only sets m_stopPending; the recording
// still starts after the 3 s and is then stopped at once.
bool MovieRecorder::toggle() {
    switch (m_state) {
    case State::Idle:
        return start();
    case State::Starting:
    case State::Recording:
        return stop();
    case State::Stopping:
        return false;
    }
    return false;
}

bool MovieRecorder::start() {
    if (m_state != State::Idle)
        return false;
    const RunToken::Ticket ticket = m_token.begin();
    m_stopPending = false;
    setState(State::Starting);
    // The answer is not waited for: the pause below counts from the sending, and a failed reset
    // leaves the stored zoom alone without holding up the recording.
    SetLiveViewZoomSocketClient::sharedClient().setLiveViewZoom(
        0, ThreadHop::toGuiThread(this).relay(
               ticket, [this](const std::optional<QString>&, const OptionalError& error) {
                   if (!error) {
                       ZUNODefaults::setLiveViewZoom(0);
                       emit zoomReset();
                   }
               }));
    m_clock.after(m_settleMs, this, [this, ticket] { afterSettle(ticket); });
    return true;
}

void MovieRecorder::afterSettle(RunToken::Ticket ticket) {
    if (!ticket.isCurrent())
        return;
    const ThreadHop back = ThreadHop::toGuiThread(this);
    // Live view's own error is ignored; only the answer to the recording start decides between
    // Recording and startFailed().
    StartLiveViewSocketClient::sharedClient().startLiveView(back.relay(
        ticket, [this, ticket, back](const std::optional<QString>&, const OptionalError&) {
            VideoRecordStartSocketClient::sharedClient().videoRecordStart(back.relay(
                ticket, [this, ticket](const std::optional<QString>&, const OptionalError& error) {
                    if (error) {
                        // Ends the run, so a zoom answer still on its way can't emit zoomReset()
                        // after the failure.
                        m_token.cancel();
                        m_stopPending = false;
                        setState(State::Idle);
                        emit startFailed();
                        return;
                    }
                    setState(State::Recording);
                    emit recordingStarted();
                    // The held stop goes out only after recordingStarted(), so listeners see a
                    // full start before the stop, and no frame is asked for.
                    if (m_stopPending) {
                        sendStop();
                        return;
                    }
                    // If a slot of the signals above has already called stop(), the state is no
                    // longer Recording and this returns without a request.
                    requestFrame(ticket);
                }));
        }));
}

void MovieRecorder::requestFrame(RunToken::Ticket ticket) {
    if (m_frameOut || m_state != State::Recording || !ticket.isCurrent())
        return;
    m_frameOut = true;
    GetVideoImageSocketClient::sharedClient().getVideoLiveView(ThreadHop::toGuiThread(this).relay(
        [this, ticket](const std::optional<QImage>& image, const OptionalError& error) {
            // The relay above takes no ticket on purpose: this flag must be cleared even when the
            // run is over, or the next recording would wait for a frame forever.
            m_frameOut = false;
            if (ticket.isCurrent()) {
                // A failed frame does not end the loop; the next request follows straight away.
                if (image && !error)
                    emit frameReady(*image);
                else
                    emit frameFailed();
            }
            // A later recording's loop may have waited for this request.
            requestFrame(m_token.current());
        }));
}

bool MovieRecorder::stop() {
    switch (m_state) {
    case State::Idle:
    case State::Stopping:
        return false;
    case State::Starting:
        // The run goes on, because its start request may already be out and its answer is what
        // triggers the stop.
        m_stopPending = true;
        return true;
    case State::Recording:
        sendStop();
        return true;
    }
    return false;
}

void MovieRecorder::sendStop() {
    // Ends the frame loop at its next completion.
    const RunToken::Ticket ticket = m_token.begin();
    m_stopPending = false;
    setState(State::Stopping);
    VideoRecordStopSocketClient::sharedClient().videoRecordStop(ThreadHop::toGuiThread(this).relay(
        ticket, [this](const std::optional<QString>&, const OptionalError&) {
            setState(State::Idle);
            emit stopped();
        }));
}
