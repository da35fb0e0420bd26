/*
 * Reuses the inherited release path but replaces its reply handling, so the completion gets no
 * text even on success, only the error.
 */
#include "link/commands/TriggerPhotographSocketClient.h"

TriggerPhotographSocketClient& TriggerPhotographSocketClient::sharedClient() {
    static TriggerPhotographSocketClient client;
    return client;
}

RawCompletion
TriggerPhotographSocketClient::releaseCompletion(Completion<QString> completionBlock) const {
    return [completionBlock = std::move(completionBlock)](std::optional<QByteArray>,
                                                          OptionalError error) {
        completionBlock(std::nullopt, error);
    };
}
