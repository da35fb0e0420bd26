#include "CameraSummarySocketClient.h"

CameraSummarySocketClient& CameraSummarySocketClient::sharedClient() {
    static CameraSummarySocketClient client;
    return client;
}

void CameraSummarySocketClient::cameraSummary(Completion<QString> completionBlock) {
    startWith(QStringLiteral("1002"), std::monostate{},
              [completionBlock = std::move(completionBlock)](std::optional<QByteArray> body,
                                                             OptionalError error) {
                  if (error)
                      completionBlock(std::nullopt, error);
                  else
                      completionBlock(bodyText(body), std::nullopt);
              });
}
