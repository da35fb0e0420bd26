#pragma once

#include "base/Clock.h"
#include "base/RunToken.h"

#include <QImage>
#include <QObject>

// Movie recording on the camera: idle -> starting (zoom reset, a pause for
// the camera, live view, recording start) -> recording (its own frame loop,
// one request out at a time) -> stopping -> idle. The pause is a timer. A stop
// asked for while starting ends the recording as soon as it has started, so
// the camera is never left recording. Lives on the GUI thread.
class MovieRecorder : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Recording, Stopping };
    Q_ENUM(State)

    // The camera needs this long after the zoom reset before it records.
    static constexpr int kSettleMs = 3000;

    // `clock` times the settle pause.
    explicit MovieRecorder(QObject* parent = nullptr, Clock& clock = Clock::system());

    State state() const { return m_state; }
    // The workspace's `videoRecording` flag.
    bool videoRecording() const {
        return m_state == State::Starting || m_state == State::Recording;
    }
    bool stopPending() const { return m_stopPending; }
    void setSettleMs(int ms) { m_settleMs = ms; }

    // Starts from Idle, stops while recording, and while starting marks the
    // recording to be stopped once started. False when ignored (stopping).
    bool toggle();
    bool start();
    // Stops a recording, or marks a starting one to stop; false when idle.
    bool stop();

signals:
    void stateChanged(MovieRecorder::State state);
    // The zoom was reset to 0: the label says "1x", the button shows
    // recording, the live-view switch and the focus frame are off.
    void zoomReset();
    // Recording runs: frames follow.
    void recordingStarted();
    // The start failed: put the button and the live-view switch back.
    void startFailed();
    void frameReady(const QImage& image);
    void frameFailed();
    // The stop has completed (whatever the camera said).
    void stopped();

private:
    void setState(State state);
    void afterSettle(RunToken::Ticket ticket);
    void requestFrame(RunToken::Ticket ticket);
    void sendStop();

    State m_state = State::Idle;
    bool m_stopPending = false;
    bool m_frameOut = false;
    int m_settleMs = kSettleMs;
    RunToken m_token;
    Clock& m_clock;
};
