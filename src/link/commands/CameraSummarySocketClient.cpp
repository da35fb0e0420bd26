#include "link/commands/CameraSummarySocketClient.h"

CameraSummarySocketClient& CameraSummarySocketClient::sharedClient() {
    static CameraSummarySocketClient client;
    return client;
}

void CameraSummarySocketClient::cameraSummary(Completion<QString> completionBlock) {
    startWith(QStringLiteral("1002"), std::monostate{},
              replyTextCompletion(std::move(completionBlock)));
}
