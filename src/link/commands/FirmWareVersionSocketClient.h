#pragma once

#include "BaseSocketClient.h"
#include "Completion.h"

// The box's firmware version (1018), e.g. "2.51".
class FirmWareVersionSocketClient : public BaseSocketClient {
public:
    static FirmWareVersionSocketClient& sharedClient();

    void firmwareVersion(Completion<QString> completionBlock);

private:
    FirmWareVersionSocketClient() = default;
};
