/*
 * Asks for the battery level by its table number and passes the parsed record on unaltered, since
 * the empty fixup skips the touch-up step.
 */
#include "link/commands/CameraBetteryLevelSocketClient.h"

#include "link/table/CommandNumbers.h"

CameraBetteryLevelSocketClient& CameraBetteryLevelSocketClient::sharedClient() {
    static CameraBetteryLevelSocketClient client;
    return client;
}

void CameraBetteryLevelSocketClient::cameraBetteryLevel(Completion<PropertyModel> completion) {
    fetchProperty(CommandNumber::BatteryLevel, std::move(completion), {});
}
