#include "link/commands/GetTimeLapseSocketClient.h"

GetTimeLapseSocketClient& GetTimeLapseSocketClient::sharedClient() {
    static GetTimeLapseSocketClient client;
    return client;
}

void GetTimeLapseSocketClient::getTimeLapse(Completion<QString> completion) {
    startWith(QStringLiteral("1017"), {}, replyTextCompletion(std::move(completion)),
              Delivery::GuiThread);
}
