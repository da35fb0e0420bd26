#include "link/commands/CameraBetteryLevelSocketClient.h"

CameraBetteryLevelSocketClient& CameraBetteryLevelSocketClient::sharedClient() {
    static CameraBetteryLevelSocketClient client;
    return client;
}

void CameraBetteryLevelSocketClient::cameraBetteryLevel(Completion<PropertyModel> completion) {
    fetchProperty(3001, std::move(completion), {});
}
