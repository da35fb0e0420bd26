#pragma once

#include "link/records/ModelProperty.h"
#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// The shooting-mode query (table 1040): exposure program, shutter speed and
// drive mode in one reply; the event monitor's poll.
class GetCameraModeSocketClient : public BaseSocketClient {
public:
    static GetCameraModeSocketClient& sharedClient();

    void getCameraMode(Completion<ModelProperty> completionBlock);

private:
    GetCameraModeSocketClient() = default;
};
