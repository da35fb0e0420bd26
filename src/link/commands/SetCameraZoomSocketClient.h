#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Sets a ranged lens property by command number (5014 the focus position).
class SetCameraZoomSocketClient : public BaseSocketClient {
public:
    static SetCameraZoomSocketClient& sharedClient();

    void setCameraZoomWithRequestCMD(long number, long value, Completion<QString> completionBlock);

private:
    SetCameraZoomSocketClient() = default;
};
