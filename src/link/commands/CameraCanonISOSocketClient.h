#pragma once

#include "link/commands/DedicatedPropertyGetter.h"

// Reads a Canon's ISO for the readouts.
class CameraCanonISOSocketClient : public DedicatedPropertyGetter {
public:
    static CameraCanonISOSocketClient& sharedClient();

    void cameraCanonISO(Completion<PropertyModel> completion);

private:
    CameraCanonISOSocketClient() = default;
};
