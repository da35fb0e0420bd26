/*
 * Sends the mode number as request content, while the virtual releaseCode() and
 * releaseCompletion() choose the command and how its reply is reported, so a subclass can change
 * both and keep this send path.
 */
#include "link/commands/TakePhotographSocketClient.h"

TakePhotographSocketClient& TakePhotographSocketClient::sharedClient() {
    static TakePhotographSocketClient client;
    return client;
}

void TakePhotographSocketClient::takePhotographWithMode(long mode,
                                                        Completion<QString> completionBlock) {
    startWith(releaseCode(), QString::number(mode), releaseCompletion(std::move(completionBlock)),
              Delivery::GuiThread);
}

RawCompletion
TakePhotographSocketClient::releaseCompletion(Completion<QString> completionBlock) const {
    return replyTextCompletion(std::move(completionBlock));
}
