/*
 * Guesses the box address from the computer's own IPv4 addresses. The system's interfaces are
 * flattened into entries, filtered by name and state, and the last address left has its final
 * number replaced by 1. The fixed default steps in when no address is left. The two "From" methods
 * hold the rules and work on plain data, apart from the system query.
 */
#include "core/BoxAddress.h"

#include <QLoggingCategory>
#include <QNetworkInterface>

Q_LOGGING_CATEGORY(lcAddress, "zuno.core")

// "en" is how macOS names Wi-Fi and wired interfaces; Linux names them "wl..."
// and "eth..." (or "en..." with predictable names).
static bool isCandidateName(const QString& name) {
    return name.startsWith(QLatin1String("en")) || name.startsWith(QLatin1String("wl")) ||
           name.startsWith(QLatin1String("eth"));
}

QStringList BoxAddress::ipAddressesFrom(const QList<InterfaceEntry>& entries) {
    QStringList addresses;
    QString previousName;
    bool hasPrevious = false;
    for (const InterfaceEntry& entry : entries) {
        if (entry.ipv4.isEmpty() || !entry.isUp)
            continue;
        // Cuts an alias suffix, so "en0:1" counts as "en0".
        const QString name = entry.name.section(QLatin1Char(':'), 0, 0);
        const bool repeated = hasPrevious && name == previousName;
        previousName = name;
        hasPrevious = true;
        if (repeated)
            continue;
        if (isCandidateName(name))
            addresses << entry.ipv4;
    }
    return addresses;
}

QStringList BoxAddress::getIpAddresses() {
    QList<InterfaceEntry> entries;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const bool up = iface.flags().testFlag(QNetworkInterface::IsUp);
        for (const QNetworkAddressEntry& address : iface.addressEntries()) {
            if (address.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            entries.append({iface.name(), address.ip().toString(), up});
        }
    }
    return ipAddressesFrom(entries);
}

QString BoxAddress::routerIpFrom(const QStringList& addresses) {
    if (addresses.isEmpty())
        return {};
    QStringList parts = addresses.last().split(QLatin1Char('.'));
    parts.last() = QStringLiteral("1");
    return parts.join(QLatin1Char('.'));
}

QString BoxAddress::routerIp() {
    const QString address = routerIpFrom(getIpAddresses());
    if (!address.isNull())
        qCInfo(lcAddress).noquote() << QStringLiteral("routerIp %1").arg(address);
    return address;
}

QString BoxAddress::startupAddress() {
    const QString address = routerIp();
    return address.isNull() ? QString::fromLatin1(kDefaultAddress) : address;
}
