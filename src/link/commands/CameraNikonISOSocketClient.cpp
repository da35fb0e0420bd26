#include "link/commands/CameraNikonISOSocketClient.h"

#include "link/commands/PropertyFixups.h"

CameraNikonISOSocketClient& CameraNikonISOSocketClient::sharedClient() {
    static CameraNikonISOSocketClient client;
    return client;
}

void CameraNikonISOSocketClient::cameraNikonISO(Completion<PropertyModel> completion) {
    fetchProperty(40042, std::move(completion), {});
}
