/*
 * Requests the device version without content and passes the reply on as text; picking the
 * firmware build from it is left to the caller.
 */
#include "link/commands/DeviceVersionSocketClient.h"

#include "link/table/CommandNumbers.h"

DeviceVersionSocketClient& DeviceVersionSocketClient::sharedClient() {
    static DeviceVersionSocketClient client;
    return client;
}

void DeviceVersionSocketClient::deviceVersion(Completion<QString> completionBlock) {
    startWith(QString::number(RequestCode::DeviceVersion), std::monostate{},
              replyTextCompletion(std::move(completionBlock)));
}
