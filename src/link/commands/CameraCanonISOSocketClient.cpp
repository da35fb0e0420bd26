/*
 * Hands the ISO's table number to fetchProperty; the parsed value reaches the completion without
 * any brand-specific change.
 */
#include "link/commands/CameraCanonISOSocketClient.h"

#include "link/commands/PropertyFixups.h"
#include "link/table/CommandNumbers.h"

CameraCanonISOSocketClient& CameraCanonISOSocketClient::sharedClient() {
    static CameraCanonISOSocketClient client;
    return client;
}

void CameraCanonISOSocketClient::cameraCanonISO(Completion<PropertyModel> completion) {
    fetchProperty(CommandNumber::GetIso, std::move(completion), {});
}
