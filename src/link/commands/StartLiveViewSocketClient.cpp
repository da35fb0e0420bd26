/*
 * Sends the start code with empty content; the caller's completion is delivered on the link
 * thread, so it must pass any GUI work on.
 */
#include "link/commands/StartLiveViewSocketClient.h"

#include "link/table/CommandNumbers.h"

StartLiveViewSocketClient& StartLiveViewSocketClient::sharedClient() {
    static StartLiveViewSocketClient client;
    return client;
}

void StartLiveViewSocketClient::startLiveView(Completion<QString> completion) {
    startWith(QString::number(RequestCode::StartLiveView), {},
              replyTextCompletion(std::move(completion)), Delivery::LinkThread);
}
