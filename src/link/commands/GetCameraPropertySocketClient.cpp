/*
 * Turns a command number into a table entry, sends its code and content, and parses the reply into
 * a PropertyModel that is reshaped for the brand before the caller gets it. A failed lookup or
 * exchange reaches the same completion as an error with no model.
 */
#include "link/commands/GetCameraPropertySocketClient.h"

#include "link/commands/PropertyFixups.h"
#include "link/commands/TableCommand.h"
#include "link/parse/CameraPropertyParse.h"

GetCameraPropertySocketClient& GetCameraPropertySocketClient::sharedClient() {
    static GetCameraPropertySocketClient client;
    return client;
}

void GetCameraPropertySocketClient::cameraPropertyWithRequestCMD(
    long number, Completion<PropertyModel> completionBlock) {
    const auto entry = TableCommand::lookup(number);
    if (!entry) {
        completionBlock(std::nullopt, notSupportedError());
        return;
    }
    startWith(entry->code, TableCommand::applyModelRule(entry->cmd),
              [number, completionBlock = std::move(completionBlock)](std::optional<QByteArray> body,
                                                                     OptionalError error) {
                  if (error) {
                      completionBlock(std::nullopt, error);
                      return;
                  }
                  // A success without a body is parsed as empty bytes, so the completion still
                  // gets a model.
                  PropertyModel model =
                      CameraPropertyParse(body.value_or(QByteArray())).parseToModel();
                  PropertyFixups::applyGetterFixups(model, number, PropertyFixups::currentBrand());
                  completionBlock(std::move(model), std::nullopt);
              });
}
