#include "link/commands/VideoRecordStopSocketClient.h"

VideoRecordStopSocketClient& VideoRecordStopSocketClient::sharedClient() {
    static VideoRecordStopSocketClient client;
    return client;
}

void VideoRecordStopSocketClient::videoRecordStop(Completion<QString> completion) {
    sendBrandContent(QStringLiteral("1025"), std::move(completion), Delivery::GuiThread);
}
