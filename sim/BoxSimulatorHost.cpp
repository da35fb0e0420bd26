/*
 * Owns a thread and the simulator living on it. start() builds and configures the simulator on the
 * calling thread, moves it over and listens there, while stop() hands it back for deletion and
 * waits for the thread to end.
 */
#include "sim/BoxSimulatorHost.h"

#include "sim/BoxSimulator.h"

BoxSimulatorHost::BoxSimulatorHost() {
    m_thread.setObjectName(QStringLiteral("box-simulator"));
}

BoxSimulatorHost::~BoxSimulatorHost() {
    stop();
}

quint16 BoxSimulatorHost::start(const QHostAddress& address, quint16 port,
                                const QString& personality) {
    stop();
    auto* simulator = new BoxSimulator;
    if (!simulator->setPersonality(personality)) {
        m_error = QStringLiteral("unknown personality \"%1\"").arg(personality);
        delete simulator;
        return 0;
    }
    simulator->moveToThread(&m_thread);
    m_thread.start();
    bool listening = false;
    // Blocks until listen() has run on the simulator's thread, which is why the lambda may use
    // locals by reference and write m_error.
    QMetaObject::invokeMethod(
        simulator,
        [&] {
            listening = simulator->listen(address, port);
            if (!listening)
                m_error = simulator->errorString();
        },
        Qt::BlockingQueuedConnection);
    // Set before the check so that stop() also deletes a simulator that failed to listen.
    m_simulator = simulator;
    if (!listening) {
        stop();
        return 0;
    }
    m_error.clear();
    m_port = m_simulator->serverPort();
    return m_port;
}

void BoxSimulatorHost::stop() {
    if (m_simulator) {
        // Sockets and timers die on the thread that owns them: a thread
        // that ends deletes what was handed to deleteLater() before.
        m_simulator->deleteLater();
        m_simulator = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
    m_port = 0;
}
