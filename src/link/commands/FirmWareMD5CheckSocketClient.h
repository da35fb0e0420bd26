#pragma once

#include "link/commands/FirmwareFileSocketClient.h"

// Sends the standard build's MD5 file (1029); the box compares it with the
// image that follows.
class FirmWareMD5CheckSocketClient : public FirmwareFileSocketClient {
public:
    static FirmWareMD5CheckSocketClient& sharedClient();

    void firmwareMD5Check(Completion<QString> completionBlock);

private:
    FirmWareMD5CheckSocketClient();
};
