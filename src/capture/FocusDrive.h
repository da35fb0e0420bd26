#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class GetCameraZoomSocketClient;
class SetCameraPropertySocketClient;
class SetCameraZoomSocketClient;

// The manual-focus drive: one step nearer or farther per call, at the stored
// step size. A side never has two steps out; while its button is held, a
// step that completes sends the next one, so holding focuses continuously.
// On the models that focus by the lens zoom instead, a step reads the zoom
// and sets it one step on (no repeat). Lives on the GUI thread.
class FocusDrive : public QObject {
    Q_OBJECT
public:
    static constexpr long kDriveProperty = 5012;
    static constexpr long kLensZoomGet = 4014;
    static constexpr long kLensZoomSet = 5014;

    explicit FocusDrive(QObject* parent = nullptr);
    FocusDrive(QObject* parent, SetCameraPropertySocketClient& property,
               GetCameraZoomSocketClient& zoomGet, SetCameraZoomSocketClient& zoomSet);

    // The camera models that focus through the lens zoom: the application's
    // list, read once on first use; a drive starts with it.
    static QStringList focusingDevices();
    void setLensZoomModels(const QStringList& models) { m_lensZoomModels = models; }
    // Whether the side's button is still held once a step completes.
    void setHeld(std::function<bool(bool nearer)> held) { m_held = std::move(held); }

    // False when ignored: that side's step is still out.
    bool drive(bool nearer);
    bool stepOut(bool nearer) const { return m_out[nearer ? 0 : 1]; }

private:
    void driveLensZoom(bool nearer, int step);

    SetCameraPropertySocketClient& m_property;
    GetCameraZoomSocketClient& m_zoomGet;
    SetCameraZoomSocketClient& m_zoomSet;
    QStringList m_lensZoomModels;
    std::function<bool(bool)> m_held;
    bool m_out[2] = {false, false};
};
