#include "link/commands/DeleteTimeLapseSocketClient.h"

DeleteTimeLapseSocketClient& DeleteTimeLapseSocketClient::sharedClient() {
    static DeleteTimeLapseSocketClient client;
    return client;
}

void DeleteTimeLapseSocketClient::deleteTimeLapse(Completion<QString> completion) {
    startWith(QStringLiteral("1016"), {}, replyTextCompletion(std::move(completion)),
              Delivery::LinkThread);
}
