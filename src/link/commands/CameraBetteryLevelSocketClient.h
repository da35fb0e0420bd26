#pragma once

#include "link/commands/DedicatedPropertyGetter.h"

// Reads the battery level (table 3001); `current` is the level in percent.
class CameraBetteryLevelSocketClient : public DedicatedPropertyGetter {
public:
    static CameraBetteryLevelSocketClient& sharedClient();

    void cameraBetteryLevel(Completion<PropertyModel> completion);

private:
    CameraBetteryLevelSocketClient() = default;
};
