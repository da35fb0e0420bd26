/*
 * Reads the exposure compensation through the shared table fetch and, for a Nikon, rewrites the
 * parsed record before the completion sees it.
 */
#include "link/commands/CameraExposureCompensationSocketClient.h"

#include "link/commands/PropertyFixups.h"
#include "link/table/CommandNumbers.h"

CameraExposureCompensationSocketClient& CameraExposureCompensationSocketClient::sharedClient() {
    static CameraExposureCompensationSocketClient client;
    return client;
}

void CameraExposureCompensationSocketClient::cameraExposureCompensation(
    Completion<PropertyModel> completion) {
    fetchProperty(CommandNumber::GetExposureCompensation, std::move(completion),
                  [](PropertyModel& model) {
                      // The brand is looked up when the reply arrives, not when the request is
                      // sent.
                      if (PropertyFixups::currentBrand() == PropertyFixups::Brand::Nikon)
                          PropertyFixups::nikonExposureCompensation(model);
                  });
}
