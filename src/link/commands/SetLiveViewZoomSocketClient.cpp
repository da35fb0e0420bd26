/*
 * Sends the zoom step as decimal text under a fixed request code, with no table lookup, so step 0
 * goes out as the content "0".
 */
#include "link/commands/SetLiveViewZoomSocketClient.h"

#include "link/table/CommandNumbers.h"

SetLiveViewZoomSocketClient& SetLiveViewZoomSocketClient::sharedClient() {
    static SetLiveViewZoomSocketClient client;
    return client;
}

void SetLiveViewZoomSocketClient::setLiveViewZoom(long number,
                                                  Completion<QString> completionBlock) {
    startWith(QString::number(RequestCode::LiveViewZoom), QString::number(number),
              replyTextCompletion(std::move(completionBlock)), Delivery::GuiThread);
}
