/*
 * Ties the image request code to the packaged Firmware.bin. The AD client uses the same code, so
 * only the file name decides which image goes out.
 */
#include "link/commands/FirmWareUpdateSocketClient.h"

#include "link/table/CommandNumbers.h"

FirmWareUpdateSocketClient& FirmWareUpdateSocketClient::sharedClient() {
    static FirmWareUpdateSocketClient client;
    return client;
}

FirmWareUpdateSocketClient::FirmWareUpdateSocketClient()
    : FirmwareFileSocketClient(QString::number(RequestCode::FirmwareImage),
                               QStringLiteral("Firmware"), QStringLiteral("bin")) {}

void FirmWareUpdateSocketClient::firmwareUpdate(Completion<QString> completionBlock) {
    sendFile(std::move(completionBlock));
}
