#include "link/commands/JoinRouterSocketClient.h"

#include "link/table/CommandNumbers.h"

JoinRouterSocketClient& JoinRouterSocketClient::sharedClient() {
    static JoinRouterSocketClient client;
    return client;
}

QByteArray JoinRouterSocketClient::joinContent(const QString& ssid, int encryptionen,
                                               const QString& password) {
    const QString secret = encryptionen == 0 ? QStringLiteral("none") : password;
    return ssid.toUtf8() + ',' + QByteArray::number(quint32(encryptionen)) + ',' + secret.toUtf8();
}

void JoinRouterSocketClient::joinNewRouterWithSSID(const QString& ssid, int encryptionen,
                                                   const QString& password,
                                                   Completion<QByteArray> completionBlock) {
    // A text content goes out one byte per character, so the UTF-8 bytes
    // travel unchanged as a text of Latin-1 characters. A byte content would
    // work on the wire too, but the runner announces a byte content whole in
    // the receive-size notification, and that would carry the password.
    const QString wireText = QString::fromLatin1(joinContent(ssid, encryptionen, password));
    startWith(QString::number(RequestCode::JoinNetwork), wireText, std::move(completionBlock));
}
