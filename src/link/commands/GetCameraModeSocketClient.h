#pragma once

#include "BaseSocketClient.h"
#include "Completion.h"
#include "ModelProperty.h"

// The shooting-mode query (table 1040): exposure program, shutter speed and
// drive mode in one reply; the event monitor's poll.
class GetCameraModeSocketClient : public BaseSocketClient {
public:
    static GetCameraModeSocketClient& sharedClient();

    void getCameraMode(Completion<ModelProperty> completionBlock);

private:
    GetCameraModeSocketClient() = default;
};
