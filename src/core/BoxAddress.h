#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Chooses the box address from the computer's own network address: the box
// answers on the ".1" of the network the computer is on.
class BoxAddress {
public:
    static constexpr const char* kDefaultAddress = "192.168.90.1";

    struct InterfaceEntry {
        QString name;
        QString ipv4; // empty when the entry has no IPv4 address
        bool isUp = false;
    };

    // The dotted IPv4 addresses of the Wi-Fi and wired interfaces ("en...",
    // "wl...", "eth...") that are up, in the system's order.
    static QStringList getIpAddresses();
    static QStringList ipAddressesFrom(const QList<InterfaceEntry>& entries);

    // The last such address with its last number replaced by 1, or a null
    // text when there is none.
    static QString routerIp();
    static QString routerIpFrom(const QStringList& addresses);

    // routerIp(), or the default address when it gives nothing.
    static QString startupAddress();
};
