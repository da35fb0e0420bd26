#include "link/commands/FirmWareUpdateSocketClient.h"

FirmWareUpdateSocketClient& FirmWareUpdateSocketClient::sharedClient() {
    static FirmWareUpdateSocketClient client;
    return client;
}

FirmWareUpdateSocketClient::FirmWareUpdateSocketClient()
    : FirmwareFileSocketClient(QStringLiteral("1019"), QStringLiteral("Firmware"),
                               QStringLiteral("bin")) {}

void FirmWareUpdateSocketClient::firmwareUpdate(Completion<QString> completionBlock) {
    sendFile(std::move(completionBlock));
}
