#pragma once

#include "sim/SimReply.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The Wi-Fi side of the box: the networks it can see, the one it has joined
// and the password check of a join. Works without a camera.
class NetworkList {
public:
    struct Network {
        QString ssid;
        int security = 0; // 0: open
        int signal = 0;   // 1 to 5
        QString password; // ignored for an open network
        bool hidden = false;
    };

    // The networks every fresh box sees (docs/box-protocol.md).
    NetworkList();
    static QList<Network> defaultNetworks();

    // 1101: "name,security,signal" lines in UTF-8, hidden networks left out.
    SimReply list() const;
    // 1102: "name,security,password" in UTF-8.
    SimReply join(const QByteArray& content);
    // 1103.
    SimReply leave();
    // 1104: the joined network's name, empty when none.
    SimReply current() const;

private:
    const Network* find(const QString& ssid) const;

    QList<Network> m_networks;
    QString m_current;
};
