#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// The box's hardware generation (1047); its first character picks the
// firmware build ("3": the AD build).
class DeviceVersionSocketClient : public BaseSocketClient {
public:
    static DeviceVersionSocketClient& sharedClient();

    void deviceVersion(Completion<QString> completionBlock);

private:
    DeviceVersionSocketClient() = default;
};
