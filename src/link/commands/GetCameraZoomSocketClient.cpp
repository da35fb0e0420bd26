/*
 * Reads a ranged lens property: the number is looked up in the command table, the entry's code and
 * content are sent, and the reply is parsed into a ZoomModel. An unknown number or a failed
 * exchange gives the completion an error and no model.
 */
#include "link/commands/GetCameraZoomSocketClient.h"

#include "link/commands/TableCommand.h"
#include "link/parse/CameraZoomParse.h"

GetCameraZoomSocketClient& GetCameraZoomSocketClient::sharedClient() {
    static GetCameraZoomSocketClient client;
    return client;
}

void GetCameraZoomSocketClient::cameraZoomWithRequestCMD(long number,
                                                         Completion<ZoomModel> completionBlock) {
    // A number the table lacks would send a request without a code.
    const auto entry = TableCommand::lookup(number);
    if (!entry) {
        completionBlock(std::nullopt, notSupportedError());
        return;
    }
    startWith(entry->code, entry->cmd,
              [number, completionBlock = std::move(completionBlock)](std::optional<QByteArray> body,
                                                                     OptionalError error) {
                  if (error) {
                      completionBlock(std::nullopt, error);
                      return;
                  }
                  ZoomModel model = CameraZoomParse(body.value_or(QByteArray())).parseToModel();
                  // The parser is given just the reply bytes, so the number asked for is put on
                  // the model here.
                  model.setGettingCode(number);
                  completionBlock(std::move(model), std::nullopt);
              });
}
