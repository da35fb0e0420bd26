/*
 * Sends a table command's code and content as they stand, with no value filled in. The caller's
 * completion goes to startWith unwrapped, so it gets the reply as bytes, not as text.
 */
#include "link/commands/SetCametaSaveToSDCard.h"

#include "link/commands/TableCommand.h"

SetCametaSaveToSDCard& SetCametaSaveToSDCard::sharedClient() {
    static SetCametaSaveToSDCard client;
    return client;
}

void SetCametaSaveToSDCard::setCametaSaveToSDCardCMD(long number,
                                                     Completion<QByteArray> completionBlock) {
    // Without a table entry there is no code to send.
    const auto entry = TableCommand::lookup(number);
    if (!entry) {
        completionBlock(std::nullopt, notSupportedError());
        return;
    }
    startWith(entry->code, entry->cmd, std::move(completionBlock));
}
