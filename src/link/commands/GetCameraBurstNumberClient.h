#pragma once

#include "BaseSocketClient.h"
#include "Completion.h"

// Reads the camera's burst count (table 4020) into the preferences
// (burstNumber, burstBottom, burstTop); the completion carries no result.
class GetCameraBurstNumberClient : public BaseSocketClient {
public:
    static GetCameraBurstNumberClient& sharedClient();

    void getCameraBurstNumber(Completion<QByteArray> completion);

private:
    GetCameraBurstNumberClient() = default;
};
