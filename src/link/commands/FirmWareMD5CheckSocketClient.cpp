/*
 * Ties the MD5 request code to the packaged file Firmware.md5 and sends that file on demand.
 */
#include "link/commands/FirmWareMD5CheckSocketClient.h"

#include "link/table/CommandNumbers.h"

FirmWareMD5CheckSocketClient& FirmWareMD5CheckSocketClient::sharedClient() {
    static FirmWareMD5CheckSocketClient client;
    return client;
}

// Runs on the first sharedClient call; later sends reuse the bytes loaded then.
FirmWareMD5CheckSocketClient::FirmWareMD5CheckSocketClient()
    : FirmwareFileSocketClient(QString::number(RequestCode::FirmwareMD5),
                               QStringLiteral("Firmware"), QStringLiteral("md5")) {}

void FirmWareMD5CheckSocketClient::firmwareMD5Check(Completion<QString> completionBlock) {
    sendFile(std::move(completionBlock));
}
