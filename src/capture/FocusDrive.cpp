/*
 * Sends manual-focus steps to the camera, one at a time per direction. A call marks its side as
 * out, then either sends the drive property or, for listed models, reads the lens zoom and sets a
 * new one; the first reply clears the mark. On the property path that reply also starts the next
 * step while the button is held, so the camera's answers set the pace.
 */
#include "capture/FocusDrive.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "capture/ManualFocusRule.h"
#include "link/commands/GetCameraZoomSocketClient.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "link/commands/SetCameraZoomSocketClient.h"
#include "link/table/CameraConfigModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

FocusDrive::FocusDrive(QObject* parent)
    : FocusDrive(parent, SetCameraPropertySocketClient::sharedClient(),
                 GetCameraZoomSocketClient::sharedClient(),
                 SetCameraZoomSocketClient::sharedClient()) {}

// The clients are kept by reference, so they must outlive this object.
FocusDrive::FocusDrive(QObject* parent, SetCameraPropertySocketClient& property,
                       GetCameraZoomSocketClient& zoomGet, SetCameraZoomSocketClient& zoomSet)
    : QObject(parent)
    , m_property(property)
    , m_zoomGet(zoomGet)
    , m_zoomSet(zoomSet)
    , m_lensZoomModels(focusingDevices()) {}

QStringList FocusDrive::focusingDevices() {
    // A failed open is remembered too: the list then stays empty for the whole process, and models
    // take the property path unless setLensZoomModels() names them.
    static const QStringList models = [] {
        QStringList list;
        QFile file(QStringLiteral(":/capture/FocusingDevice.json"));
        if (!file.open(QIODevice::ReadOnly))
            return list;
        for (const QJsonValue& model : QJsonDocument::fromJson(file.readAll()).array())
            if (model.isString())
                list.append(model.toString());
        return list;
    }();
    return models;
}

bool FocusDrive::drive(bool nearer) {
    bool& out = m_out[nearer ? 0 : 1];
    if (out)
        return false;
    out = true;
    const int step = ManualFocusRule::stepSize(std::optional<long>(ZUNODefaults::focusStepSize()));
    if (m_lensZoomModels.contains(ZUNODefaults::cameraModel())) {
        driveLensZoom(nearer, step);
        return true;
    }
    const long index = ManualFocusRule::driveIndex(nearer, step, CameraConfigModel::isNikon());
    m_property.setCameraPropertyWithRequestCMD(
        kDriveProperty, index,
        ThreadHop::toGuiThread(this).relay([this, nearer](std::optional<QString>, OptionalError) {
            // Cleared before the repeat, or drive() would refuse it. The error is not looked at,
            // so a failed step frees its side as well.
            m_out[nearer ? 0 : 1] = false;
            if (m_held && m_held(nearer))
                drive(nearer);
        }));
    return true;
}

void FocusDrive::driveLensZoom(bool nearer, int step) {
    m_zoomGet.cameraZoomWithRequestCMD(
        kLensZoomGet,
        ThreadHop::toGuiThread(this).relay([this, nearer, step](std::optional<ZoomModel> zoom,
                                                                OptionalError) {
            // The side is free once the read is answered, even when no zoom came and nothing gets
            // set.
            m_out[nearer ? 0 : 1] = false;
            if (!zoom)
                return;
            const auto target = ManualFocusRule::lensZoomTarget(
                nearer, zoom->current(), zoom->bottom(), zoom->top(), step + 1);
            if (target)
                m_zoomSet.setCameraZoomWithRequestCMD(kLensZoomSet, *target,
                                                      [](std::optional<QString>, OptionalError) {});
        }));
}
