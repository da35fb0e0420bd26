#pragma once

#include "BaseSocketClient.h"
#include "Completion.h"
#include "ZoomModel.h"

// Reads a ranged lens property by command number (4014 the focus position).
class GetCameraZoomSocketClient : public BaseSocketClient {
public:
    static GetCameraZoomSocketClient& sharedClient();

    void cameraZoomWithRequestCMD(long number, Completion<ZoomModel> completionBlock);

private:
    GetCameraZoomSocketClient() = default;
};
