#pragma once

#include "link/commands/DedicatedPropertyGetter.h"

// Reads the exposure compensation; a Nikon's long decimals are cut to one place.
class CameraExposureCompensationSocketClient : public DedicatedPropertyGetter {
public:
    static CameraExposureCompensationSocketClient& sharedClient();

    void cameraExposureCompensation(Completion<PropertyModel> completion);

private:
    CameraExposureCompensationSocketClient() = default;
};
