#pragma once

#include "sim/SimReply.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The Wi-Fi side of the box: the networks it can see, the one it has joined
// and the password check of a join. Works without a camera. A join or leave
// is answered at once but takes effect kSwitchDelayMs later on the box's
// clock, as a real box needs a few seconds to change networks.
class NetworkList {
public:
    struct Network {
        QString ssid;
        int security = 0; // 0: open
        int signal = 0;   // 1 to 5
        QString password; // ignored for an open network
        bool hidden = false;
    };

    static constexpr qint64 kSwitchDelayMs = 4000;

    // The networks every fresh box sees (docs/box-protocol.md).
    NetworkList();
    static QList<Network> defaultNetworks();

    // 1101: "name,security,signal" lines in UTF-8, hidden networks left out.
    SimReply list() const;
    // 1102: "name,security,password" in UTF-8.
    SimReply join(const QByteArray& content, qint64 nowMs);
    // 1103.
    SimReply leave(qint64 nowMs);
    // 1104: the joined network's name, empty when none.
    SimReply current(qint64 nowMs);

private:
    const Network* find(const QString& ssid) const;
    void settle(qint64 nowMs);

    struct Switch {
        QString ssid; // empty: leave
        qint64 atMs = 0;
    };

    QList<Network> m_networks;
    QString m_current;
    std::optional<Switch> m_pending;
};
