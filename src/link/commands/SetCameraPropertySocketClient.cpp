#include "link/commands/SetCameraPropertySocketClient.h"

#include "link/commands/TableCommand.h"

SetCameraPropertySocketClient& SetCameraPropertySocketClient::sharedClient() {
    static SetCameraPropertySocketClient client;
    return client;
}

void SetCameraPropertySocketClient::setCameraPropertyWithRequestCMD(
    long number, long index, Completion<QString> completionBlock) {
    // A number the table lacks would otherwise send a request without a
    // code; fail it like the getters do.
    const auto entry = TableCommand::lookup(number);
    if (!entry) {
        completionBlock(std::nullopt, notSupportedError());
        return;
    }
    const QString content =
        index == -1 ? entry->cmd : TableCommand::fillFormat(entry->cmd, QString::number(index));
    startWith(entry->code, TableCommand::applyModelRule(content),
              replyTextCompletion(std::move(completionBlock)));
}
