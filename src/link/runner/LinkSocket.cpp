#include "link/runner/LinkSocket.h"

#include <QHostInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef MSG_NOSIGNAL
static constexpr int kSendFlags = MSG_NOSIGNAL;
#else
static constexpr int kSendFlags = 0;
#endif

static QString errnoText(int errnoValue) {
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

// Connection refused, connect time-out and host unreachable are the three
// kinds callers tell apart; every other failure to connect counts as the last.
static ZunoError connectError(int errnoValue) {
    switch (errnoValue) {
    case ECONNREFUSED:
        return {ZunoErrorCode::ConnectionRefused, errnoText(errnoValue)};
    case ETIMEDOUT:
        return {ZunoErrorCode::ConnectTimeout, errnoText(errnoValue)};
    default:
        return {ZunoErrorCode::HostUnreachable, errnoText(errnoValue)};
    }
}

LinkSocket::LinkSocket(QObject* parent)
    : QObject(parent)
    , m_readNotifier(new QSocketNotifier(QSocketNotifier::Read, this))
    , m_writeNotifier(new QSocketNotifier(QSocketNotifier::Write, this)) {
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { failConnect(ETIMEDOUT); });
    connect(m_readNotifier, &QSocketNotifier::activated, this, &LinkSocket::readyRead);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] {
        if (!m_connecting) {
            flushWrites();
        } else if (const short events = handshakeEvents()) {
            finishConnect(events);
        }
    });
}

LinkSocket::~LinkSocket() {
    close();
}

void LinkSocket::connectToBox(const QString& host, quint16 port, int connectTimeoutMs) {
    close();
    const quint64 attempt = m_attempt;
    if (host != m_literalHost) {
        const QHostAddress address(host);
        if (!address.isNull()) {
            m_literalHost = host;
            m_literalAddress = address;
        }
    }
    if (host == m_literalHost) {
        startConnect(m_literalAddress, port);
        // A near box has usually answered the handshake already.
        if (attempt == m_attempt && m_connecting)
            m_connectTimer.start(connectTimeoutMs);
        return;
    }
    m_connectTimer.start(connectTimeoutMs);
    QHostInfo::lookupHost(host, this, [this, port, attempt](const QHostInfo& info) {
        if (attempt != m_attempt || !m_connectTimer.isActive())
            return; // given up meanwhile
        for (const QHostAddress& candidate : info.addresses()) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol ||
                candidate.protocol() == QAbstractSocket::IPv6Protocol) {
                startConnect(candidate, port);
                return;
            }
        }
        m_connectTimer.stop();
        Q_EMIT connectFailed({ZunoErrorCode::HostUnreachable, info.errorString()});
    });
}

void LinkSocket::startConnect(const QHostAddress& address, quint16 port) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR raw = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, raw.c, sizeof(raw.c));
        in6->sin6_scope_id = address.scopeId().toUInt();
        length = sizeof(sockaddr_in6);
    }

    if (!openSocket(storage.ss_family)) {
        failConnect(errno);
        return;
    }

    m_connecting = true;
    int result;
    do {
        result = ::connect(m_fd, reinterpret_cast<sockaddr*>(&storage), length);
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        finishConnect(POLLOUT);
    } else if (errno == EINPROGRESS) {
        // A near box (and loopback) has usually completed the handshake by
        // now; finishing at once saves a trip through the event loop.
        if (const short events = handshakeEvents())
            finishConnect(events);
        else
            setWriteNotifier(true);
    } else {
        failConnect(errno);
    }
}

// The poll events of a connecting socket, 0 while the handshake is under way
// (when SO_ERROR still reads 0). Asked directly rather than trusted from the
// notifier, because the event loop can hand a notifier a stale activation
// when it is pointed at a new descriptor during a dispatch.
short LinkSocket::handshakeEvents() const {
    pollfd ready{m_fd, POLLOUT, 0};
    int result;
    do {
        result = ::poll(&ready, 1, 0);
    } while (result < 0 && errno == EINTR);
    return result > 0 ? ready.revents : 0;
}

bool LinkSocket::openSocket(int family) {
#ifdef SOCK_NONBLOCK
    m_fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
#else
    m_fd = ::socket(family, SOCK_STREAM, 0);
    if (m_fd < 0)
        return false;
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
#endif
    const int one = 1;
    // Requests are small and answered at once; do not let Nagle hold them.
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef SO_NOSIGPIPE
    ::setsockopt(m_fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    m_readNotifier->setSocket(m_fd);
    m_writeNotifier->setSocket(m_fd);
    return true;
}

void LinkSocket::finishConnect(short events) {
    // Writable without error or hang-up is a completed handshake; otherwise
    // the socket holds the reason.
    if (events & (POLLERR | POLLHUP | POLLNVAL) || !(events & POLLOUT)) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
            error = errno;
        if (error != 0) {
            failConnect(error);
            return;
        }
    }
    m_connecting = false;
    m_connectTimer.stop();
    setWriteNotifier(false);
    m_readNotifier->setEnabled(true);
    Q_EMIT connected();
    flushWrites();
}

void LinkSocket::failConnect(int errnoValue) {
    m_connectTimer.stop();
    close();
    Q_EMIT connectFailed(connectError(errnoValue));
}

void LinkSocket::write(const QByteArray& bytes) {
    if (m_writeOffset >= m_outgoing.size()) {
        m_outgoing = bytes;
        m_writeOffset = 0;
    } else {
        m_outgoing.append(bytes);
    }
    if (m_fd >= 0 && !m_connecting)
        flushWrites();
}

void LinkSocket::flushWrites() {
    qint64 written = 0;
    while (m_fd >= 0 && m_writeOffset < m_outgoing.size()) {
        const ssize_t n = ::send(m_fd, m_outgoing.constData() + m_writeOffset,
                                 size_t(m_outgoing.size() - m_writeOffset), kSendFlags);
        if (n > 0) {
            m_writeOffset += n;
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            setWriteNotifier(true);
            break;
        }
        // The box stopped taking the request; what it answered, if
        // anything, is still read, and the read side reports the end.
        m_outgoing.clear();
        m_writeOffset = 0;
        break;
    }
    if (m_writeOffset >= m_outgoing.size()) {
        m_outgoing.clear();
        m_writeOffset = 0;
        setWriteNotifier(false);
    }
    if (written > 0)
        Q_EMIT bytesWritten(written);
}

LinkSocket::ReadResult LinkSocket::read(char* into, qint64 maxSize) {
    if (m_fd < 0)
        return {ReadStatus::Closed};
    for (;;) {
        const ssize_t n = ::recv(m_fd, into, size_t(maxSize), 0);
        if (n > 0)
            return {ReadStatus::Data, qint64(n)};
        if (n == 0) {
            m_readNotifier->setEnabled(false);
            return {ReadStatus::Closed};
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return {ReadStatus::WouldBlock};
        m_readNotifier->setEnabled(false);
        return {ReadStatus::Reset};
    }
}

void LinkSocket::setWriteNotifier(bool enabled) {
    if (m_writeNotifier->isEnabled() != enabled)
        m_writeNotifier->setEnabled(enabled);
}

void LinkSocket::close() {
    ++m_attempt;
    m_connectTimer.stop();
    // Off the event loop before the descriptor goes, so a reused number is
    // never watched on behalf of the old connection.
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_outgoing.clear();
    m_writeOffset = 0;
    m_connecting = false;
}
