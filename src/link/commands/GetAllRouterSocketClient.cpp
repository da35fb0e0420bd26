/*
 * Requests the list of networks and turns the reply into router records; a link error is passed on
 * with no list.
 */
#include "link/commands/GetAllRouterSocketClient.h"

#include "link/parse/RouterListParse.h"
#include "link/table/CommandNumbers.h"

GetAllRouterSocketClient& GetAllRouterSocketClient::sharedClient() {
    static GetAllRouterSocketClient client;
    return client;
}

void GetAllRouterSocketClient::getAllRoutersCompletion(
    Completion<QList<RouterModel>> completionBlock) {
    startWith(QString::number(RequestCode::NetworkList), std::monostate{},
              [completionBlock = std::move(completionBlock)](std::optional<QByteArray> body,
                                                             OptionalError error) {
                  // Only a link error counts as failure: a missing body is parsed as an empty one
                  // and its list is reported as a success.
                  if (error)
                      completionBlock(std::nullopt, error);
                  else
                      completionBlock(RouterListParse::parse(body.value_or(QByteArray())),
                                      std::nullopt);
              });
}
