#include "link/commands/GetCameraModeSocketClient.h"

#include "link/commands/TableCommand.h"
#include "link/parse/CameraModeParse.h"
#include "link/table/CommandNumbers.h"

GetCameraModeSocketClient& GetCameraModeSocketClient::sharedClient() {
    static GetCameraModeSocketClient client;
    return client;
}

void GetCameraModeSocketClient::getCameraMode(Completion<ModelProperty> completionBlock) {
    // Before the first identification there is no table: the poll fails at
    // once, and that failure is what starts the connection chain.
    const auto entry = TableCommand::lookup(CommandNumber::ShootingModeQuery);
    if (!entry) {
        completionBlock(std::nullopt, notSupportedError());
        return;
    }
    startWith(entry->code, entry->cmd,
              [completionBlock = std::move(completionBlock)](std::optional<QByteArray> body,
                                                             OptionalError error) {
                  if (error)
                      completionBlock(std::nullopt, error);
                  else
                      completionBlock(CameraModeParse(body.value_or(QByteArray())).parseToModel(),
                                      std::nullopt);
              });
}
