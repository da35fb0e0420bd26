#pragma once

#include "capture/BulbExposure.h"
#include "capture/MovieRecorder.h"
#include "capture/ShutterRule.h"
#include "capture/TimeExposure.h"

#include <QObject>
#include <QString>
#include <functional>

// The shutter's press and release: the branch is chosen at the press from
// the feature mode and the camera flags and the release follows it. Sends
// the camera commands of the single picture, the bulb, the time exposure and
// continuous shooting itself; asks the workspace (through signals) for what
// belongs to widgets: dezooming, the program panels, the live view around a
// capture. Lives on the GUI thread.
class ShutterControl : public QObject {
    Q_OBJECT
public:
    // What the workspace knows at the time of a press or release.
    struct Context {
        long featureMode = 101;
        ShutterRule::Flags flags; // `timing` is filled in from the time exposure
        bool canon = true;
        bool liveViewOn = false;       // `isActivating`
        bool needStopLiveView = false; // `needStopLiveViewForCapture`
        long liveViewZoom = 0;
        long afMode = 0;
    };

    // `clock` times the exposures' and the movie's pauses.
    explicit ShutterControl(QObject* parent = nullptr, Clock& clock = Clock::system());

    // False when the press was ignored (a press is already held).
    bool press(const Context& context, ShutterRule::Source source);
    // False without a matching press.
    bool release(const Context& context, ShutterRule::Source source);

    bool shootingButtonDown() const { return m_down; }
    ShutterRule::Branch heldBranch() const { return m_branch; }
    // The bulb panel's `isBulbing` mark as the shutter keeps it.
    bool busy() const { return m_busy; }
    bool shutterEnabled() const { return m_enabled; }

    // Leaves live view before a capture on cameras that need it and calls
    // `done` once it is left; without one, the end command is sent here.
    using LiveViewStopper = std::function<void(std::function<void()> done)>;
    void setLiveViewStopper(LiveViewStopper stopper) { m_stopLiveView = std::move(stopper); }

    BulbExposure& bulb() { return m_bulb; }
    TimeExposure& timeExposure() { return m_time; }
    MovieRecorder& movie() { return m_movie; }

signals:
    void buttonImageChanged(const QString& image);
    void shutterEnabledChanged(bool enabled);
    void dezoomRequested();
    void bulbProgramRequested();
    void programPanelRequested();
    void bracketingRequested();
    // Live view was left for the capture; start it again.
    void restartLiveViewRequested();
    // The zoom was put back to 0 before the capture.
    void zoomReset();
    void captureFailed();
    void singleCaptureSent();
    // A release was answered, or a bulb, a time exposure or a burst has
    // ended: the pictures are on their way to the card.
    void captureEnded();

private:
    void setEnabled(bool enabled);
    void burstEnded();
    void takePhotograph(long afMode, bool restartLiveView);
    void sendCode(long code, std::function<void(bool ok)> done);

    BulbExposure m_bulb;
    TimeExposure m_time;
    MovieRecorder m_movie;
    ShutterRule::Branch m_branch = ShutterRule::Branch::None;
    bool m_down = false;
    bool m_busy = false;
    bool m_enabled = true;
    LiveViewStopper m_stopLiveView;
};
