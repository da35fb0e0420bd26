#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Reads the camera's burst count (table 4020) into the preferences
// (burstNumber, burstBottom, burstTop); the completion carries no result.
class GetCameraBurstNumberClient : public BaseSocketClient {
public:
    static GetCameraBurstNumberClient& sharedClient();

    void getCameraBurstNumber(Completion<QByteArray> completion);

private:
    GetCameraBurstNumberClient() = default;
};
