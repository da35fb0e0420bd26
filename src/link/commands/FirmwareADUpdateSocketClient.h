#pragma once

#include "link/commands/FirmwareFileSocketClient.h"

// Sends the AD firmware image (1019), for boxes of device version 3.
class FirmwareADUpdateSocketClient : public FirmwareFileSocketClient {
public:
    static FirmwareADUpdateSocketClient& sharedClient();

    void firmwareADUpdate(Completion<QString> completionBlock);

private:
    FirmwareADUpdateSocketClient();
};
