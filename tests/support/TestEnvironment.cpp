#include "TestEnvironment.h"

#include "base/ZUNODefaults.h"

bool SimulatedBox::start(const QString& personality) {
    if (m_host.start(QHostAddress(QHostAddress::LocalHost), 0, personality) == 0)
        return false;
    ZUNODefaults::setIPAddress(address());
    return true;
}

void SimulatedBox::reset(const QString& personality) {
    box()->resetTo(personality);
    ZUNODefaults::setIPAddress(address());
}

QString SimulatedBox::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QStringList SimulatedBox::loggedRequests() const {
    QStringList requests;
    for (const auto& request : box()->requestLog()) {
        QString entry = QString::fromLatin1(request.header).section(u',', 0, 0).trimmed();
        if (!request.content.isEmpty())
            entry += u':' + QString::fromLatin1(request.content);
        requests << entry;
    }
    return requests;
}
