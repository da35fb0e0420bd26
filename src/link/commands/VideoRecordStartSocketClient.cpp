#include "link/commands/VideoRecordStartSocketClient.h"

VideoRecordStartSocketClient& VideoRecordStartSocketClient::sharedClient() {
    static VideoRecordStartSocketClient client;
    return client;
}

void VideoRecordStartSocketClient::videoRecordStart(Completion<QString> completion) {
    sendBrandContent(QStringLiteral("1024"), std::move(completion), Delivery::LinkThread);
}
