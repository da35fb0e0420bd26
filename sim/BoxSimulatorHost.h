#pragma once

#include "sim/Personality.h"

#include <QHostAddress>
#include <QString>
#include <QThread>

class BoxSimulator;

// Runs a BoxSimulator on a thread of its own, for tests and the --demo mode
// of the programs.
class BoxSimulatorHost {
public:
    BoxSimulatorHost();
    ~BoxSimulatorHost();

    BoxSimulatorHost(const BoxSimulatorHost&) = delete;
    BoxSimulatorHost& operator=(const BoxSimulatorHost&) = delete;

    // Starts the thread and listens; returns the bound port once listening,
    // 0 when listening failed (errorString() says why) or the name is unknown.
    quint16 start(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost),
                  quint16 port = 0, const QString& personality = Personality::defaultName());
    // Closes the server and any open exchange, and ends the thread.
    void stop();

    bool isRunning() const { return m_simulator != nullptr; }
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

    // Its configuration members are safe to call from this thread.
    BoxSimulator* simulator() const { return m_simulator; }

private:
    QThread m_thread;
    BoxSimulator* m_simulator = nullptr;
    quint16 m_port = 0;
    QString m_error;
};
