#pragma once

#include "RawBoxClient.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"

// A simulator on its own thread, put back to a fresh Canon box before each
// test function.
class BoxFixture {
public:
    bool start() {
        m_port = m_host.start();
        return m_port != 0;
    }
    void reset() { box()->resetTo(QStringLiteral("canon")); }
    BoxSimulator* box() const { return m_host.simulator(); }
    quint16 port() const { return m_port; }
    RawReply ask(const QByteArray& code, const QByteArray& content = {},
                 int timeoutMs = 5000) const {
        return RawBoxClient::exchange(m_port, code, content, timeoutMs);
    }

private:
    BoxSimulatorHost m_host;
    quint16 m_port = 0;
};
