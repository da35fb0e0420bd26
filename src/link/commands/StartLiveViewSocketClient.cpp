#include "link/commands/StartLiveViewSocketClient.h"

StartLiveViewSocketClient& StartLiveViewSocketClient::sharedClient() {
    static StartLiveViewSocketClient client;
    return client;
}

void StartLiveViewSocketClient::startLiveView(Completion<QString> completion) {
    startWith(QStringLiteral("1007"), {}, replyTextCompletion(std::move(completion)),
              Delivery::LinkThread);
}
