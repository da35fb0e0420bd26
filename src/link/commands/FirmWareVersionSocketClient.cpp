/*
 * Asks for the firmware version with a request that has no content and passes the reply text on;
 * no versions are compared here.
 */
#include "link/commands/FirmWareVersionSocketClient.h"

#include "link/table/CommandNumbers.h"

FirmWareVersionSocketClient& FirmWareVersionSocketClient::sharedClient() {
    static FirmWareVersionSocketClient client;
    return client;
}

void FirmWareVersionSocketClient::firmwareVersion(Completion<QString> completionBlock) {
    startWith(QString::number(RequestCode::FirmwareVersion), std::monostate{},
              replyTextCompletion(std::move(completionBlock)));
}
