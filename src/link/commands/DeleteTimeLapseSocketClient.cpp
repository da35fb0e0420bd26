/*
 * Sends the cancel request without content; the completion is asked for on the link thread, so GUI
 * work in it must be handed over.
 */
#include "link/commands/DeleteTimeLapseSocketClient.h"

#include "link/table/CommandNumbers.h"

DeleteTimeLapseSocketClient& DeleteTimeLapseSocketClient::sharedClient() {
    static DeleteTimeLapseSocketClient client;
    return client;
}

void DeleteTimeLapseSocketClient::deleteTimeLapse(Completion<QString> completion) {
    startWith(QString::number(RequestCode::CancelTimeLapse), {},
              replyTextCompletion(std::move(completion)), Delivery::LinkThread);
}
