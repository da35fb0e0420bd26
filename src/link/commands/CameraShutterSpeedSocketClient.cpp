#include "link/commands/CameraShutterSpeedSocketClient.h"

#include "link/commands/PropertyFixups.h"

CameraShutterSpeedSocketClient& CameraShutterSpeedSocketClient::sharedClient() {
    static CameraShutterSpeedSocketClient client;
    return client;
}

void CameraShutterSpeedSocketClient::cameraShutterSpeed(Completion<PropertyModel> completion) {
    fetchProperty(4003, std::move(completion), [](PropertyModel& model) {
        if (PropertyFixups::currentBrand() == PropertyFixups::Brand::Nikon)
            PropertyFixups::nikonShutterSpeedCurrent(model);
    });
}
