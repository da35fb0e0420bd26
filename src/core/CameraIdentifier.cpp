#include "core/CameraIdentifier.h"

#include "base/ZUNODefaults.h"
#include "core/CameraIdentification.h"
#include "link/commands/CameraDetectSocketClient.h"
#include "link/commands/CameraSummarySocketClient.h"
#include "link/table/CameraConfigModel.h"

static void forgetCamera() {
    ZUNODefaults::setCameraName(QVariant());
    ZUNODefaults::setCameraModel(QVariant());
}

void CameraIdentifier::forgetAfterFailedDetection(const ZunoError& error, Forgetting forgetting) {
    // A reply from the box, even an error, proves that the box is there; this decides both what is
    // forgotten and the reported status.
    const bool boxAnswered = error.isBoxReply();
    if (forgetting == Forgetting::ScreenRules) {
        // The camera may only be asleep; its identity stays until the box
        // itself is gone.
        if (!boxAnswered)
            forgetCamera();
        return;
    }
    forgetCamera();
    ZUNODefaults::setModeSettable(false);
    if (!boxAnswered) {
        // No box at all: what we knew about it is stale too.
        ZUNODefaults::setCurrentRouter(QVariant());
        ZUNODefaults::setFirmWareVersion(QVariant());
    }
}

void CameraIdentifier::identify(int detectFlag, Done done, StillWanted stillWanted,
                                Forgetting forgetting) {
    CameraDetectSocketClient::sharedClient().cameraDetect(
        detectFlag, [done = std::move(done), stillWanted = std::move(stillWanted),
                     forgetting](std::optional<CameraModel> record, OptionalError error) {
            Result result;
            if (error) {
                result.error = error;
                forgetAfterFailedDetection(*error, forgetting);
                result.status = error->isBoxReply() ? BoxWithoutCamera : NoBox;
                done(result);
                return;
            }

            result.modeSettable = record->expprogram() == 1;
            result.record = record;
            using S = ZUNODefaults::Settings;
            if (CameraIdentification::checkCameraName(record->cameraModel())) {
                // One flush for the identity: the chain waits for it.
                ZUNODefaults::setAndSyncObjects(
                    {ZUNODefaults::entry(S::modeSettable, result.modeSettable),
                     ZUNODefaults::entry(S::cameraName, record->cameraName()),
                     ZUNODefaults::entry(S::cameraModel, record->cameraModel())});
                finishIdentified(std::move(result), done);
                return;
            }
            ZUNODefaults::setModeSettable(result.modeSettable);
            identifyFromSummary(std::move(result), done, stillWanted);
        });
}

void CameraIdentifier::identifyFromSummary(Result result, Done done, StillWanted stillWanted) {
    // The lambda is mutable because result is changed and then moved out of it.
    CameraSummarySocketClient::sharedClient().cameraSummary(
        [result = std::move(result), done = std::move(done), stillWanted = std::move(stillWanted)](
            std::optional<QString> summary, OptionalError) mutable {
            // An identification started meanwhile may already have stored its
            // camera and table; this late summary must not replace them.
            if (stillWanted && !stillWanted()) {
                result.overtaken = true;
                result.status = BoxWithoutCamera;
                done(result);
                return;
            }
            // The summary's error is ignored: a missing summary is read as empty text, which names
            // no maker and so ends as a box without a camera.
            CameraIdentification::cameraConfigWithSummary(summary.value_or(QString()));
            if (!ZUNODefaults::cameraName().isEmpty()) {
                finishIdentified(std::move(result), done);
                return;
            }
            forgetCamera();
            result.status = BoxWithoutCamera;
            done(result);
        });
}

void CameraIdentifier::finishIdentified(Result result, const Done& done) {
    // Reads the identity back from the preferences, so both must be stored before this call,
    // whichever path led here. The table is loaded before done, so the caller finds it in place.
    result.cameraName = ZUNODefaults::cameraName();
    result.cameraModel = ZUNODefaults::cameraModel();
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(result.cameraName);
    result.status = CameraReady;
    done(result);
}
