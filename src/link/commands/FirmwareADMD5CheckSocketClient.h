#pragma once

#include "link/commands/FirmwareFileSocketClient.h"

// Sends the AD build's MD5 file (1029); the box tells it from the standard
// one by its content.
class FirmwareADMD5CheckSocketClient : public FirmwareFileSocketClient {
public:
    static FirmwareADMD5CheckSocketClient& sharedClient();

    void firmwareADMD5Check(Completion<QString> completionBlock);

private:
    FirmwareADMD5CheckSocketClient();
};
