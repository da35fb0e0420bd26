#pragma once

#include <QHostAddress>

// Keeps a port bound but not listening, so that connections to it are
// refused while a box is away, and no other program can take the port before
// the box comes back on it.
class PortHold {
public:
    PortHold() = default;
    ~PortHold() { release(); }
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;

    // False when the port could not be bound (connections are then refused
    // anyway, but the port is not kept).
    bool hold(const QHostAddress& address, quint16 port);
    void release();

private:
    qintptr m_socket = -1;
};
