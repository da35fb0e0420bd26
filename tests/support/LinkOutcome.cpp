#include "LinkOutcome.h"

#include "base/ZUNODefaults.h"
#include "link/commands/FirmWareVersionSocketClient.h"
#include "link/table/CameraConfigModel.h"

void identifyAs(const QString& name, const QString& model) {
    ZUNODefaults::setCameraName(name);
    ZUNODefaults::setCameraModel(model);
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(name);
}

bool drainLink() {
    Outcome<QString> probe;
    FirmWareVersionSocketClient::sharedClient().firmwareVersion(probe.completion());
    if (!probe.wait())
        return false;
    // What earlier completions posted to this thread is queued before the
    // probe's answer was seen: run it too.
    QCoreApplication::sendPostedEvents();
    return true;
}
