/*
 * Sends the leave-network code with std::monostate as its content and passes the caller's
 * completion straight to startWith, with no parsing of the reply.
 */
#include "link/commands/RemoveRouterSocketClient.h"

#include "link/table/CommandNumbers.h"

RemoveRouterSocketClient& RemoveRouterSocketClient::sharedClient() {
    static RemoveRouterSocketClient client;
    return client;
}

void RemoveRouterSocketClient::removeRouterCompletionBlock(Completion<QByteArray> completionBlock) {
    startWith(QString::number(RequestCode::LeaveNetwork), std::monostate{},
              std::move(completionBlock));
}
