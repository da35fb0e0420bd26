/*
 * Fetches the shutter speed by table number and lets a Nikon's value be rewritten before delivery.
 */
#include "link/commands/CameraShutterSpeedSocketClient.h"

#include "link/commands/PropertyFixups.h"
#include "link/table/CommandNumbers.h"

CameraShutterSpeedSocketClient& CameraShutterSpeedSocketClient::sharedClient() {
    static CameraShutterSpeedSocketClient client;
    return client;
}

void CameraShutterSpeedSocketClient::cameraShutterSpeed(Completion<PropertyModel> completion) {
    fetchProperty(CommandNumber::GetShutterSpeed, std::move(completion), [](PropertyModel& model) {
        // Checked on the reply, so the brand that counts is the one current then; other brands
        // keep the parsed value.
        if (PropertyFixups::currentBrand() == PropertyFixups::Brand::Nikon)
            PropertyFixups::nikonShutterSpeedCurrent(model);
    });
}
