#pragma once

#include <QObject>
#include <QString>

#include <functional>

class SetLiveViewZoomSocketClient;
class SetZoomPositionSocketClient;

// The live view's zoom step and the place on the frame it zooms into. The
// stored step (`liveViewZoom`) follows the camera: it changes only when the
// camera took the step. Lives on the GUI thread.
class LiveViewZoom : public QObject {
    Q_OBJECT
public:
    explicit LiveViewZoom(QObject* parent = nullptr);
    LiveViewZoom(QObject* parent, SetLiveViewZoomSocketClient& step,
                 SetZoomPositionSocketClient& position);

    // Asks for `step` (0 = no zoom); a refused step leaves the stored one.
    void setStep(long step);
    // Moves the zoom and focus area to `position` (the camera's text for a
    // point); `done` runs once the camera answered, whatever it said.
    void moveTo(const QString& position, std::function<void()> done);
    // Moves the area to `position`, then asks for `step`.
    void zoomInAt(const QString& position, long step);

signals:
    // The camera took `step`; it is stored.
    void stepChanged(long step);

private:
    SetLiveViewZoomSocketClient& m_step;
    SetZoomPositionSocketClient& m_position;
};
