#include "link/commands/EndLiveViewSocketClient.h"

EndLiveViewSocketClient& EndLiveViewSocketClient::sharedClient() {
    static EndLiveViewSocketClient client;
    return client;
}

void EndLiveViewSocketClient::endLiveView(Completion<QString> completion) {
    startWith(QStringLiteral("1008"), {}, replyTextCompletion(std::move(completion)),
              Delivery::LinkThread);
}
