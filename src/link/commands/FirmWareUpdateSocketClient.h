/*
 * Declares the sender of the standard image; timeout, loading and transfer come from the base
 * class.
 */
#pragma once

#include "link/commands/FirmwareFileSocketClient.h"

// Sends the standard firmware image (1019).
class FirmWareUpdateSocketClient : public FirmwareFileSocketClient {
public:
    // The first call reads the whole image into memory, where it stays.
    static FirmWareUpdateSocketClient& sharedClient();

    void firmwareUpdate(Completion<QString> completionBlock);

private:
    FirmWareUpdateSocketClient();
};
