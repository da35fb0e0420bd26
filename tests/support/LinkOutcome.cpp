#include "LinkOutcome.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "link/commands/FirmWareVersionSocketClient.h"
#include "link/table/CameraConfigModel.h"

#include <memory>

void identifyAs(const QString& name, const QString& model) {
    ZUNODefaults::setCameraName(name);
    ZUNODefaults::setCameraModel(model);
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(name);
}

bool releaseHeldReply(BoxSimulator& box) {
    box.releaseHeld();
    return drainLink() && box.heldReplies() == 0;
}

bool drainLink() {
    Outcome<QString> probe;
    FirmWareVersionSocketClient::sharedClient().firmwareVersion(probe.completion());
    if (!probe.wait())
        return false;
    // The earlier completions ran before the probe's, on the link thread; a
    // hop posted now runs after the work they posted to the GUI thread.
    // Shared: a hop that comes after a failed wait must not write to a gone local.
    const auto flushed = std::make_shared<std::atomic<bool>>(false);
    ThreadHop::toGuiThread().post([flushed] { *flushed = true; });
    return QTest::qWaitFor([&] { return flushed->load(); }, 15000);
}
