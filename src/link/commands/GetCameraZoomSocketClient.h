#pragma once

#include "link/records/ZoomModel.h"
#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Reads a ranged lens property by command number (4014 the focus position).
class GetCameraZoomSocketClient : public BaseSocketClient {
public:
    static GetCameraZoomSocketClient& sharedClient();

    void cameraZoomWithRequestCMD(long number, Completion<ZoomModel> completionBlock);

private:
    GetCameraZoomSocketClient() = default;
};
