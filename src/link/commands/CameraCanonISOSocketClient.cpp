#include "link/commands/CameraCanonISOSocketClient.h"

#include "link/commands/PropertyFixups.h"

CameraCanonISOSocketClient& CameraCanonISOSocketClient::sharedClient() {
    static CameraCanonISOSocketClient client;
    return client;
}

void CameraCanonISOSocketClient::cameraCanonISO(Completion<PropertyModel> completion) {
    fetchProperty(4004, std::move(completion), {});
}
