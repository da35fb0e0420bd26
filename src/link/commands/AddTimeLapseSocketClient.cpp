/*
 * Sends a job through one shared client, with the code as decimal text and the caller's completion
 * wrapped by replyTextCompletion.
 */
#include "link/commands/AddTimeLapseSocketClient.h"

AddTimeLapseSocketClient& AddTimeLapseSocketClient::sharedClient() {
    static AddTimeLapseSocketClient client;
    return client;
}

void AddTimeLapseSocketClient::addTimeLapse(long code, const QString& param,
                                            Completion<QString> completionBlock) {
    startWith(QString::number(code), param, replyTextCompletion(std::move(completionBlock)));
}
