#include "link/commands/GetAllRouterSocketClient.h"

#include "link/parse/RouterListParse.h"

GetAllRouterSocketClient& GetAllRouterSocketClient::sharedClient() {
    static GetAllRouterSocketClient client;
    return client;
}

void GetAllRouterSocketClient::getAllRoutersCompletion(
    Completion<QList<RouterModel>> completionBlock) {
    startWith(QStringLiteral("1101"), std::monostate{},
              [completionBlock = std::move(completionBlock)](std::optional<QByteArray> body,
                                                             OptionalError error) {
                  if (error)
                      completionBlock(std::nullopt, error);
                  else
                      completionBlock(RouterListParse::parse(body.value_or(QByteArray())),
                                      std::nullopt);
              });
}
