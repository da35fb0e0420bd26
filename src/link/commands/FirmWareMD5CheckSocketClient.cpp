#include "link/commands/FirmWareMD5CheckSocketClient.h"

FirmWareMD5CheckSocketClient& FirmWareMD5CheckSocketClient::sharedClient() {
    static FirmWareMD5CheckSocketClient client;
    return client;
}

FirmWareMD5CheckSocketClient::FirmWareMD5CheckSocketClient()
    : FirmwareFileSocketClient(QStringLiteral("1029"), QStringLiteral("Firmware"),
                               QStringLiteral("md5")) {}

void FirmWareMD5CheckSocketClient::firmwareMD5Check(Completion<QString> completionBlock) {
    sendFile(std::move(completionBlock));
}
