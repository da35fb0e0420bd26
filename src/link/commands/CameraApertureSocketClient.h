/*
 * Declares the aperture getter, which other code reaches through sharedClient() because the
 * constructor is private.
 */
#pragma once

#include "link/commands/DedicatedPropertyGetter.h"

// Reads the aperture for the readouts.
class CameraApertureSocketClient : public DedicatedPropertyGetter {
public:
    static CameraApertureSocketClient& sharedClient();

    void cameraAperture(Completion<PropertyModel> completion);

private:
    CameraApertureSocketClient() = default;
};
