#include "link/commands/VideoModeStartSocketClient.h"

VideoModeStartSocketClient& VideoModeStartSocketClient::sharedClient() {
    static VideoModeStartSocketClient client;
    return client;
}

void VideoModeStartSocketClient::videoModeStart(Completion<QString> completion) {
    sendBrandContent(QStringLiteral("1022"), std::move(completion), Delivery::LinkThread);
}
