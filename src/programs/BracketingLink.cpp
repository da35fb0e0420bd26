/*
 * Wraps the shared get and set property clients for bracketing: home.relay() wraps each completion
 * with the caller's ticket, and the reply is cut down to what the caller uses.
 */
#include "programs/BracketingLink.h"

#include "link/commands/GetCameraPropertySocketClient.h"
#include "link/commands/SetCameraPropertySocketClient.h"

void BracketingLink::read(const ThreadHop& home, long code, const RunToken::Ticket& ticket,
                          std::function<void(std::optional<PropertyModel>)> then) {
    GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(
        code, home.relay(ticket, [then](const std::optional<PropertyModel>& reply,
                                        const OptionalError& error) {
            // An error wins over a reply that came with it, so the caller tests a single optional.
            then(error ? std::nullopt : reply);
        }));
}

void BracketingLink::send(const ThreadHop& home, long code, long index,
                          const RunToken::Ticket& ticket, std::function<void(OptionalError)> then) {
    SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
        code, index,
        home.relay(ticket, [then](const std::optional<QString>&, const OptionalError& error) {
            then(error);
        }));
}

bool BracketingLink::autoIsoIsOn(const std::optional<PropertyModel>& reply) {
    // A failed read counts as not on; " ON " matches, since blanks and case are ignored.
    return reply && reply->current().trimmed().toLower() == u"on";
}
