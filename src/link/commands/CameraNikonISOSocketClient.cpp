/*
 * Passes the Nikon ISO number to the shared table fetch; with no fixup, the completion gets the
 * record as the parser produced it.
 */
#include "link/commands/CameraNikonISOSocketClient.h"

#include "link/commands/PropertyFixups.h"
#include "link/table/CommandNumbers.h"

CameraNikonISOSocketClient& CameraNikonISOSocketClient::sharedClient() {
    static CameraNikonISOSocketClient client;
    return client;
}

void CameraNikonISOSocketClient::cameraNikonISO(Completion<PropertyModel> completion) {
    fetchProperty(CommandNumber::GetNikonIso, std::move(completion), {});
}
