#include "TestEnvironment.h"

#include "base/ZUNODefaults.h"
#include "wire/WireFormat.h"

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

QStringList SimulatedBox::loggedRequestsAmong(const QStringList& requests) const {
    QStringList found;
    for (const QString& request : loggedRequests())
        if (requests.contains(request))
            found << request;
    return found;
}

QStringList SimulatedBox::loggedRequestsStartingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& request : loggedRequests())
        if (request.startsWith(prefix))
            found << request;
    return found;
}

QStringList SimulatedBox::loggedRequestsWithCodes(const QStringList& codes) const {
    QStringList found;
    for (const QString& request : loggedRequests())
        if (codes.contains(request.section(u':', 0, 0)))
            found << request;
    return found;
}

QStringList SimulatedBox::loggedContentsOf(const QString& code) const {
    QStringList found;
    for (const QString& request : loggedRequestsWithCodes({code}))
        found << request.section(u':', 1);
    return found;
}

void SimulatedBox::refuse(const QString& code, const QByteArray& message) {
    box()->setRawReply(
        code, WireFormat::encodeHeaderField("2002," + QByteArray::number(message.size()) + ",0") +
                  message);
}
