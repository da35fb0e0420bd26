/*
 * Sends the AD build's checksum under the same request code as the standard one; only the packaged
 * file, Firmware_AD.md5, differs.
 */
#include "link/commands/FirmwareADMD5CheckSocketClient.h"

#include "link/table/CommandNumbers.h"

FirmwareADMD5CheckSocketClient& FirmwareADMD5CheckSocketClient::sharedClient() {
    static FirmwareADMD5CheckSocketClient client;
    return client;
}

// Runs on the first sharedClient call, which loads the file for all later sends.
FirmwareADMD5CheckSocketClient::FirmwareADMD5CheckSocketClient()
    : FirmwareFileSocketClient(QString::number(RequestCode::FirmwareMD5),
                               QStringLiteral("Firmware_AD"), QStringLiteral("md5")) {}

void FirmwareADMD5CheckSocketClient::firmwareADMD5Check(Completion<QString> completionBlock) {
    sendFile(std::move(completionBlock));
}
