#include "link/commands/RemoveRouterSocketClient.h"

RemoveRouterSocketClient& RemoveRouterSocketClient::sharedClient() {
    static RemoveRouterSocketClient client;
    return client;
}

void RemoveRouterSocketClient::removeRouterCompletionBlock(Completion<QByteArray> completionBlock) {
    startWith(QStringLiteral("1103"), std::monostate{}, std::move(completionBlock));
}
