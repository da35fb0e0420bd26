/*
 * Sends Firmware_AD.bin under the code the standard image also uses. The device version is not
 * checked here, so the caller must pick the client that fits the box.
 */
#include "link/commands/FirmwareADUpdateSocketClient.h"

#include "link/table/CommandNumbers.h"

FirmwareADUpdateSocketClient& FirmwareADUpdateSocketClient::sharedClient() {
    static FirmwareADUpdateSocketClient client;
    return client;
}

FirmwareADUpdateSocketClient::FirmwareADUpdateSocketClient()
    : FirmwareFileSocketClient(QString::number(RequestCode::FirmwareImage),
                               QStringLiteral("Firmware_AD"), QStringLiteral("bin")) {}

void FirmwareADUpdateSocketClient::firmwareADUpdate(Completion<QString> completionBlock) {
    sendFile(std::move(completionBlock));
}
