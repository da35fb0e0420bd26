#include "link/commands/CameraNikonAutoISOSocketClient.h"

#include "link/commands/PropertyFixups.h"

CameraNikonAutoISOSocketClient& CameraNikonAutoISOSocketClient::sharedClient() {
    static CameraNikonAutoISOSocketClient client;
    return client;
}

void CameraNikonAutoISOSocketClient::cameraNikonAutoISO(Completion<PropertyModel> completion) {
    fetchProperty(40041, std::move(completion), [](PropertyModel& model) {
        model.setCurrent(QStringLiteral("ISO ") + model.current());
    });
}
