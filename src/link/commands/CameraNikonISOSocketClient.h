#pragma once

#include "link/commands/DedicatedPropertyGetter.h"

// Reads a Nikon's ISO for the readouts.
class CameraNikonISOSocketClient : public DedicatedPropertyGetter {
public:
    static CameraNikonISOSocketClient& sharedClient();

    void cameraNikonISO(Completion<PropertyModel> completion);

private:
    CameraNikonISOSocketClient() = default;
};
