#pragma once

#include "link/commands/DedicatedPropertyGetter.h"

// Reads a Nikon's automatic ISO; the value is shown as "ISO <value>".
class CameraNikonAutoISOSocketClient : public DedicatedPropertyGetter {
public:
    static CameraNikonAutoISOSocketClient& sharedClient();

    void cameraNikonAutoISO(Completion<PropertyModel> completion);

private:
    CameraNikonAutoISOSocketClient() = default;
};
