/*
 * Sends a new value for a ranged lens property: the table entry gives the code and a format that
 * the value is filled into as decimal text. An unknown number completes with an error before
 * anything is sent.
 */
#include "link/commands/SetCameraZoomSocketClient.h"

#include "link/commands/TableCommand.h"

SetCameraZoomSocketClient& SetCameraZoomSocketClient::sharedClient() {
    static SetCameraZoomSocketClient client;
    return client;
}

void SetCameraZoomSocketClient::setCameraZoomWithRequestCMD(long number, long value,
                                                            Completion<QString> completionBlock) {
    // A number the table lacks would send a request without a code.
    const auto entry = TableCommand::lookup(number);
    if (!entry) {
        completionBlock(std::nullopt, notSupportedError());
        return;
    }
    startWith(entry->code, TableCommand::fillFormat(entry->cmd, QString::number(value)),
              replyTextCompletion(std::move(completionBlock)));
}
