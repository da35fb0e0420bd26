#pragma once

#include "link/records/CameraModel.h"
#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Camera detection (1001): which camera hangs behind the box, and what it
// lets us set.
class CameraDetectSocketClient : public BaseSocketClient {
public:
    static CameraDetectSocketClient& sharedClient();

    // flag 0 from the connection screen and after a failed mode poll, 1 when
    // re-detecting after the box answered 2004.
    void cameraDetect(int flag, Completion<CameraModel> completionBlock);

private:
    CameraDetectSocketClient() = default;
};
