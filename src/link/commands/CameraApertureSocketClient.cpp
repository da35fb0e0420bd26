/*
 * Asks for the aperture by its command number through the inherited fetchProperty, using one
 * shared client created on first use.
 */
#include "link/commands/CameraApertureSocketClient.h"

#include "link/commands/PropertyFixups.h"
#include "link/table/CommandNumbers.h"

CameraApertureSocketClient& CameraApertureSocketClient::sharedClient() {
    static CameraApertureSocketClient client;
    return client;
}

void CameraApertureSocketClient::cameraAperture(Completion<PropertyModel> completion) {
    fetchProperty(CommandNumber::GetAperture, std::move(completion), {});
}
