#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Sets the camera's burst count (callers use 5020) and, on success, stores it
// as burstNumber. A count of -1 means the default of 10.
class SetCameraBurstNumberClient : public BaseSocketClient {
public:
    static SetCameraBurstNumberClient& sharedClient();

    static constexpr long kDefaultBurstCount = 10;

    void setCametaBurstNumber(long number, long burstNumber,
                              Completion<QByteArray> completionBlock);

private:
    SetCameraBurstNumberClient() = default;
};
