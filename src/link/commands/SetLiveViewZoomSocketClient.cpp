#include "link/commands/SetLiveViewZoomSocketClient.h"

SetLiveViewZoomSocketClient& SetLiveViewZoomSocketClient::sharedClient() {
    static SetLiveViewZoomSocketClient client;
    return client;
}

void SetLiveViewZoomSocketClient::setLiveViewZoom(long number,
                                                  Completion<QString> completionBlock) {
    startWith(QStringLiteral("1039"), QString::number(number),
              replyTextCompletion(std::move(completionBlock)), Delivery::GuiThread);
}
