#pragma once

#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"

#include <QString>
#include <QTemporaryDir>

// Keeps a test away from the user's settings and keyring: HOME and the XDG
// folders point into a temporary folder, Qt's test mode is on, and the
// session bus is unreachable. Call before anything touches the preferences.
void isolateUserStores();

// A simulated box on its own thread, with the preferences pointing at it.
class SimulatedBox {
public:
    bool start(const QString& personality = QStringLiteral("canon"));
    // Back to a fresh box of that personality, without faults or log.
    void reset(const QString& personality = QStringLiteral("canon"));
    BoxSimulator* box() const { return m_host.simulator(); }
    quint16 port() const { return m_host.port(); }
    QString address() const;

private:
    BoxSimulatorHost m_host;
};
