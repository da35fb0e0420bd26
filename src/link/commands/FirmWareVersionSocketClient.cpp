#include "link/commands/FirmWareVersionSocketClient.h"

FirmWareVersionSocketClient& FirmWareVersionSocketClient::sharedClient() {
    static FirmWareVersionSocketClient client;
    return client;
}

void FirmWareVersionSocketClient::firmwareVersion(Completion<QString> completionBlock) {
    startWith(QStringLiteral("1018"), std::monostate{},
              replyTextCompletion(std::move(completionBlock)));
}
