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
    // re-detecting after the box answered 2004. A camera read is first stored:
    // its capability bit sets go to the preferences (propertyStatus,
    // functionStatus), where the exposure controls and the feature picker
    // read them.
    void cameraDetect(int flag, Completion<CameraModel> completionBlock);

private:
    CameraDetectSocketClient() = default;
    static void storeCapabilities(const CameraModel& camera);
};
