#include "link/commands/CameraApertureSocketClient.h"

#include "link/commands/PropertyFixups.h"

CameraApertureSocketClient& CameraApertureSocketClient::sharedClient() {
    static CameraApertureSocketClient client;
    return client;
}

void CameraApertureSocketClient::cameraAperture(Completion<PropertyModel> completion) {
    fetchProperty(4002, std::move(completion), {});
}
