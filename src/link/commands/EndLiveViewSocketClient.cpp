/*
 * Sends the live-view stop code with no content and has the reply text delivered on the link
 * thread.
 */
#include "link/commands/EndLiveViewSocketClient.h"

#include "link/table/CommandNumbers.h"

EndLiveViewSocketClient& EndLiveViewSocketClient::sharedClient() {
    static EndLiveViewSocketClient client;
    return client;
}

void EndLiveViewSocketClient::endLiveView(Completion<QString> completion) {
    startWith(QString::number(RequestCode::EndLiveView), {},
              replyTextCompletion(std::move(completion)), Delivery::LinkThread);
}
