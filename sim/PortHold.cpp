#include "sim/PortHold.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstring>

namespace {

void closeSocket(qintptr socket) {
#ifdef Q_OS_WIN
    ::closesocket(SOCKET(socket));
#else
    ::close(int(socket));
#endif
}

} // namespace

bool PortHold::hold(const QHostAddress& address, quint16 port) {
    release();
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    const auto socket = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return false;
    // The listener just closed; its port may still have connections in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    int bound = -1;
    if (v6) {
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&any.sin6_addr, &bytes, sizeof bytes);
        bound = ::bind(socket, reinterpret_cast<sockaddr*>(&any), sizeof any);
    } else {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(port);
        any.sin_addr.s_addr = htonl(address.toIPv4Address());
        bound = ::bind(socket, reinterpret_cast<sockaddr*>(&any), sizeof any);
    }
    if (bound != 0) {
        closeSocket(socket);
        return false;
    }
    m_socket = qintptr(socket);
    return true;
}

void PortHold::release() {
    if (m_socket < 0)
        return;
    closeSocket(m_socket);
    m_socket = -1;
}
