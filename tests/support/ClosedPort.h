#pragma once

#include <QtGlobal>

// A loopback port that refuses connections for as long as this lives: bound,
// never listened on. Unlike a port found free and closed again, no other
// test's server running meanwhile can be handed it.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // 0 when no port could be bound.
    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};
