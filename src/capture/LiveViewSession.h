#pragma once

#include "base/Clock.h"
#include "base/RetryPolicy.h"
#include "base/RunToken.h"
#include "frames/FocusModel.h"
#include "link/ZunoError.h"

#include <QImage>
#include <QObject>
#include <QSizeF>

#include <functional>
#include <optional>

// Live view on and off, and its frame loop: one frame request outstanding at
// any time, the next one sent as soon as the previous frame is in (but no
// sooner than the frame rate allows), before that frame is used. Lives on the GUI thread; every
// completion, errors and short replies included, is handled there. One object per workspace for the
// workspace's whole life, so quick toggling can never leave two loops.
class LiveViewSession : public QObject {
    Q_OBJECT
public:
    enum class State { Off, Starting, On, Stopping };
    Q_ENUM(State)

    // `clock` times the pause after failed frames and the frame pacing.
    explicit LiveViewSession(QObject* parent = nullptr, Clock& clock = Clock::system());

    // The size of the view that shows the frames, read for every request.
    void setViewSizeProvider(std::function<QSizeF()> provider) { m_viewSize = std::move(provider); }

    // At most this many frame requests a second; 0 asks as fast as the box
    // answers. Unpaced by default. Takes effect at the next request.
    void setFrameRate(int framesPerSecond);
    int frameRate() const { return m_frameRate; }
    // The shortest time between two frame requests at `framesPerSecond`.
    static int frameIntervalMs(int framesPerSecond);

    // The switch on: start the camera's live view, then the frame loop. A
    // session that is starting or on stays as it is.
    void switchOn();
    // The switch off: the loop ends at the next completion; the camera leaves
    // live view unless the feature mode is movie (no command is sent then).
    void switchOff(bool movieMode = false);

    // While a movie records, frames come from the recording loop.
    void setMovieRecording(bool recording);
    // While the workspace is out of sight with live view kept, the camera
    // stays in live view but no frames are fetched; resuming fetches again.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

    bool isActivating() const { return m_activating; }
    State state() const { return m_state; }
    int consecutiveFailures() const { return m_failures; }
    // The last frame came but could not be decoded (garbage from the camera,
    // not a lost box); cleared by the next good frame.
    bool lastFrameUndecodable() const { return m_undecodable; }
    // The last frame failed because the box could not be reached or went
    // away mid-reply (not a refusal or garbage); cleared by the next good one.
    bool lastFrameLostBox() const { return m_lostBox; }
    // Requests sent that have not completed (0 or 1).
    int outstandingRequests() const { return m_outstanding ? 1 : 0; }

    // The pause before the next request after `failures` failed frames in a
    // row: none after one failure, then doubling from 50 ms up to 1 s, so a
    // box that fails every request at once cannot spin the loop.
    static constexpr RetryPolicy kFrameRetry = RetryPolicy::backingOff(1, 0, 50, 1000);
    static int retryDelayMs(int failures) { return int(kFrameRetry.delayAfter(failures)); }

    // When the request of the frame last delivered by frameReady() was sent,
    // in milliseconds of a monotonic clock (the frame is at least this old).
    qint64 lastFrameRequestedMs() const { return m_deliveredRequestedMs; }
    static qint64 monotonicMs();
    // Frame requests sent since the session was made.
    quint64 requestsSent() const { return m_requestsSent; }

signals:
    void started();
    void startFailed(const ZunoError& error);
    void frameReady(const QImage& image, const FocusModel& focus);
    void frameFailed();
    // The camera left live view (or, in movie mode, the session did).
    void stopped();

private:
    void requestFrame();
    void frameArrived(std::optional<QImage> image, std::optional<FocusModel> focus,
                      OptionalError error);

    bool pace();

    std::function<QSizeF()> m_viewSize;
    RunToken m_runs; // the latest switch press wins
    Clock& m_clock;
    RunToken m_retry; // a pause after failed frames that was ended does nothing
    bool m_retryPending = false;
    RunToken m_pacing; // a pacing wait that was ended does nothing
    bool m_pacePending = false;
    int m_frameRate = 0;
    std::optional<qint64> m_lastSentMs; // on m_clock
    State m_state = State::Off;
    bool m_activating = false;
    bool m_recording = false;
    bool m_suspended = false;
    qint64 m_requestedMs = 0;
    qint64 m_deliveredRequestedMs = 0;
    quint64 m_requestsSent = 0;
    bool m_outstanding = false;
    int m_failures = 0;
    bool m_undecodable = false;
    bool m_lostBox = false;
};
