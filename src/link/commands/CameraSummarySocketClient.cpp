/*
 * Sends the summary request without content and leaves it to replyTextCompletion to turn the reply
 * into the caller's text.
 */
#include "link/commands/CameraSummarySocketClient.h"

#include "link/table/CommandNumbers.h"

CameraSummarySocketClient& CameraSummarySocketClient::sharedClient() {
    static CameraSummarySocketClient client;
    return client;
}

void CameraSummarySocketClient::cameraSummary(Completion<QString> completionBlock) {
    startWith(QString::number(RequestCode::Summary), std::monostate{},
              replyTextCompletion(std::move(completionBlock)));
}
