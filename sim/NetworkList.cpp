/*
 * Answers the Wi-Fi requests from a fixed list of networks and keeps one joined name plus at most
 * one switch waiting to happen. No timer runs: join(), leave() and current() first call settle()
 * with the caller's time, which applies a switch that has come due. Times passed in must therefore
 * come from the same clock.
 */
#include "sim/NetworkList.h"

#include <QStringDecoder>

NetworkList::NetworkList()
    : m_networks(defaultNetworks()) {}

QList<NetworkList::Network> NetworkList::defaultNetworks() {
    return {
        {QStringLiteral("HomeNet"), 3, 4, QStringLiteral("homenet-pass"), false},
        {QStringLiteral("Office"), 0, 2, QString(), false},
        {QStringLiteral("Café Straße"), 3, 5, QStringLiteral("grüße,2024"), false},
        {QStringLiteral("Studio 5G"), 2, 3, QStringLiteral("studio-pass"), false},
        // A name with a comma cannot be told apart from the fields: clients
        // skip the line, yet the box lists it.
        {QStringLiteral("Lobby, Guest"), 0, 1, QString(), false},
        {QStringLiteral("Hidden Lab"), 1, 3, QStringLiteral("hidden-pass"), true},
    };
}

// The pointer refers into m_networks and holds only while that list is unchanged. Names must match
// exactly; hidden networks are found too.
const NetworkList::Network* NetworkList::find(const QString& ssid) const {
    for (const Network& network : m_networks)
        if (network.ssid == ssid)
            return &network;
    return nullptr;
}

SimReply NetworkList::list() const {
    QByteArray body;
    for (const Network& network : m_networks) {
        if (network.hidden)
            continue;
        body += network.ssid.toUtf8() + ',' + QByteArray::number(network.security) + ',' +
                QByteArray::number(network.signal) + '\n';
    }
    return SimReply::ok(body);
}

SimReply NetworkList::join(const QByteArray& content, qint64 nowMs) {
    // A switch already due must take effect before a new one overwrites m_pending. A request
    // rejected further down leaves a waiting switch in place.
    settle(nowMs);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(content);
    if (decoder.hasError())
        return SimReply::error(QStringLiteral("Join request is not UTF-8"));
    // The password is everything after the second comma and may hold commas.
    const qsizetype first = text.indexOf(u',');
    // For "Café Straße,3,grüße,2024" the commas are at 11 and 13, which leaves "grüße,2024" as the
    // password.
    const qsizetype second = first < 0 ? -1 : text.indexOf(u',', first + 1);
    if (second < 0)
        return SimReply::error(QStringLiteral("Bad join request"));
    const QString ssid = text.left(first);
    bool isNumber = false;
    const uint security = text.mid(first + 1, second - first - 1).toUInt(&isNumber);
    const QString password = text.mid(second + 1);

    const Network* network = find(ssid);
    if (!network)
        return SimReply::error(QStringLiteral("Network not found"));
    if (!isNumber || security != uint(network->security))
        return SimReply::error(QStringLiteral("Wrong security type"));
    if (network->security != 0 && password != network->password)
        return SimReply::error(QStringLiteral("Wrong password"));
    // A new request replaces the waiting one and restarts the delay: after a join at 1000 and a
    // leave at 3000, the old network stays until 7000 and the join never happens.
    m_pending = Switch{ssid, nowMs + kSwitchDelayMs};
    return SimReply::ok();
}

SimReply NetworkList::leave(qint64 nowMs) {
    settle(nowMs);
    m_pending = Switch{QString(), nowMs + kSwitchDelayMs};
    return SimReply::ok();
}

SimReply NetworkList::current(qint64 nowMs) {
    settle(nowMs);
    return SimReply::ok(m_current.toUtf8());
}

void NetworkList::settle(qint64 nowMs) {
    // The switch counts from the exact millisecond atMs on, and clearing it keeps it from being
    // applied twice.
    if (m_pending && nowMs >= m_pending->atMs) {
        m_current = m_pending->ssid;
        m_pending.reset();
    }
}
