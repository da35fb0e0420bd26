/*
 * Sends a numeric code without content and relays only the outcome.
 */
#include "link/commands/CameraSendCMDClient.h"

CameraSendCMDClient& CameraSendCMDClient::sharedClient() {
    static CameraSendCMDClient client;
    return client;
}

void CameraSendCMDClient::cameraSendRequestCMD(long code, Completion<QByteArray> completionBlock) {
    startWith(QString::number(code), std::monostate{},
              [completionBlock = std::move(completionBlock)](std::optional<QByteArray>,
                                                             OptionalError error) {
                  // The reply body is dropped, so a caller tells success from failure by the error
                  // alone.
                  completionBlock(std::nullopt, error);
              });
}
