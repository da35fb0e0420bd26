#include "link/commands/DeviceVersionSocketClient.h"

DeviceVersionSocketClient& DeviceVersionSocketClient::sharedClient() {
    static DeviceVersionSocketClient client;
    return client;
}

void DeviceVersionSocketClient::deviceVersion(Completion<QString> completionBlock) {
    startWith(QStringLiteral("1047"), std::monostate{},
              replyTextCompletion(std::move(completionBlock)));
}
