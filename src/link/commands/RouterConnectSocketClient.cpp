#include "link/commands/RouterConnectSocketClient.h"

#include "base/SavedNetworks.h"
#include "base/ZUNODefaults.h"
#include "link/table/CommandNumbers.h"

#include <QStringDecoder>

RouterConnectSocketClient& RouterConnectSocketClient::sharedClient() {
    static RouterConnectSocketClient client;
    return client;
}

std::optional<QString>
RouterConnectSocketClient::applyReply(const std::optional<QByteArray>& body) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ssid = decoder.decode(body.value_or(QByteArray()));
    if (decoder.hasError()) {
        // An unreadable answer cannot confirm anything: forget the networks
        // the box was never seen on.
        SavedNetworks::removeAllWrongRouter();
        SavedNetworks::saveRouter(QString());
        return std::nullopt;
    }
    if (!ssid.isEmpty()) {
        ZUNODefaults::setRouterConnectOpen(true);
        SavedNetworks::saveRouter(ssid);
    }
    return ssid;
}

void RouterConnectSocketClient::getRouterConnectedCompletionBlock(
    RouterCompletion completionBlock) {
    startWith(QString::number(RequestCode::JoinedNetwork), std::monostate{},
              [completionBlock = std::move(completionBlock)](std::optional<QByteArray> body,
                                                             OptionalError error) {
                  const std::optional<QString> ssid = applyReply(error ? std::nullopt : body);
                  if (completionBlock)
                      completionBlock(ssid);
              });
}
