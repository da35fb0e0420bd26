#include "link/commands/FirmwareADUpdateSocketClient.h"

FirmwareADUpdateSocketClient& FirmwareADUpdateSocketClient::sharedClient() {
    static FirmwareADUpdateSocketClient client;
    return client;
}

FirmwareADUpdateSocketClient::FirmwareADUpdateSocketClient()
    : FirmwareFileSocketClient(QStringLiteral("1019"), QStringLiteral("Firmware_AD"),
                               QStringLiteral("bin")) {}

void FirmwareADUpdateSocketClient::firmwareADUpdate(Completion<QString> completionBlock) {
    sendFile(std::move(completionBlock));
}
