#pragma once

#include "link/commands/DedicatedPropertyGetter.h"

// Reads the shutter speed for the readouts; a Nikon's value is made readable.
class CameraShutterSpeedSocketClient : public DedicatedPropertyGetter {
public:
    static CameraShutterSpeedSocketClient& sharedClient();

    void cameraShutterSpeed(Completion<PropertyModel> completion);

private:
    CameraShutterSpeedSocketClient() = default;
};
