#include "link/commands/VideoModeStopSocketClient.h"

VideoModeStopSocketClient& VideoModeStopSocketClient::sharedClient() {
    static VideoModeStopSocketClient client;
    return client;
}

void VideoModeStopSocketClient::videoModeStop(Completion<QString> completion) {
    sendBrandContent(QStringLiteral("1023"), std::move(completion), Delivery::LinkThread);
}
