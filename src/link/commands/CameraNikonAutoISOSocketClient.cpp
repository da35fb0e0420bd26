/*
 * Fetches the automatic ISO through the command table and puts a prefix before the value for
 * display.
 */
#include "link/commands/CameraNikonAutoISOSocketClient.h"

#include "link/commands/PropertyFixups.h"
#include "link/table/CommandNumbers.h"

CameraNikonAutoISOSocketClient& CameraNikonAutoISOSocketClient::sharedClient() {
    static CameraNikonAutoISOSocketClient client;
    return client;
}

void CameraNikonAutoISOSocketClient::cameraNikonAutoISO(Completion<PropertyModel> completion) {
    fetchProperty(CommandNumber::GetNikonAutoIso, std::move(completion), [](PropertyModel& model) {
        // A current value of "400" becomes "ISO 400"; an empty one becomes the bare prefix.
        model.setCurrent(QStringLiteral("ISO ") + model.current());
    });
}
