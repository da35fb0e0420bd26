#pragma once

#include "base/RunToken.h"

#include <QObject>
#include <QString>

class GetCameraPropertySocketClient;
class VideoModeStartSocketClient;
class VideoModeStopSocketClient;

// The camera's video mode as the feature mode changes: entering the movie
// program checks the camera's movie switch (on the models that have one) and
// starts the video mode; leaving it stops the video mode. Each mode change
// overtakes the answers of the ones before it. Lives on the GUI thread.
class MovieModeSwitch : public QObject {
    Q_OBJECT
public:
    // The camera property that reports the movie switch's position.
    static constexpr long kSwitchProperty = 4015;

    explicit MovieModeSwitch(QObject* parent = nullptr);
    MovieModeSwitch(QObject* parent, GetCameraPropertySocketClient& property,
                    VideoModeStartSocketClient& start, VideoModeStopSocketClient& stop);

    // A feature mode change; with `stopVideoMode` the video mode is ended.
    void modeChanged(bool stopVideoMode);
    // Entering the movie program with `cameraModel`: the switch is read where
    // the model has one, and the video mode started unless it is on photo.
    void enter(const QString& cameraModel);
    // Starts the video mode without reading the switch.
    void start();

    // Current until the next mode change: an answer to the wrong-mode alert
    // given after that changes nothing.
    RunToken::Ticket currentRun() const { return m_runs.current(); }

signals:
    void videoModeStopped();
    // The switch is on photo: the video mode was not started.
    void wrongMode();
    // Sent synchronously just before the start request goes out.
    void starting();
    void started();
    void startFailed();

private:
    GetCameraPropertySocketClient& m_property;
    VideoModeStartSocketClient& m_start;
    VideoModeStopSocketClient& m_stop;
    RunToken m_runs;
};
