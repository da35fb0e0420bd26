/*
 * Runs the box simulator inside the process: start() brings it up on the loopback address,
 * address() then gives its port, and destruction stops it.
 */
#include "sim/DemoBox.h"

#include "sim/BoxSimulatorHost.h"

DemoBox::DemoBox()
    : m_host(std::make_unique<BoxSimulatorHost>()) {}

DemoBox::~DemoBox() {
    m_host->stop();
}

bool DemoBox::start(const QString& personality, QString* error) {
    const QString name = personality.isEmpty() ? QStringLiteral("canon") : personality;
    // A result of 0 means failure; without an error text from the host, the name is reported as
    // unknown.
    if (m_host->start(QHostAddress(QHostAddress::LocalHost), 0, name) == 0) {
        if (error)
            *error = QStringLiteral("The demo box could not start: %1")
                         .arg(m_host->errorString().isEmpty()
                                  ? QStringLiteral("unknown personality \"%1\"").arg(name)
                                  : m_host->errorString());
        return false;
    }
    return true;
}

QString DemoBox::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_host->port());
}
