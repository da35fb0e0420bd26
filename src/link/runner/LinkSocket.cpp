#include "LinkSocket.h"

#include <QHostInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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
    : QObject(parent) {
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { failConnect(ETIMEDOUT); });
}

LinkSocket::~LinkSocket() {
    close();
}

void LinkSocket::connectToBox(const QString& host, quint16 port, int connectTimeoutMs) {
    m_connectTimer.start(connectTimeoutMs);
    const QHostAddress address(host);
    if (!address.isNull()) {
        startConnect(address, port);
        return;
    }
    QHostInfo::lookupHost(host, this, [this, port](const QHostInfo& info) {
        if (!m_connectTimer.isActive())
            return; // timed out meanwhile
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

    m_fd = ::socket(storage.ss_family, SOCK_STREAM, 0);
    if (m_fd < 0) {
        failConnect(errno);
        return;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    const int one = 1;
    // Requests are small and answered at once; do not let Nagle hold them.
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef SO_NOSIGPIPE
    ::setsockopt(m_fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif

    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    m_readNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &LinkSocket::readyRead);
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] {
        if (m_connecting)
            finishConnect();
        else
            flushWrites();
    });

    m_connecting = true;
    int result;
    do {
        result = ::connect(m_fd, reinterpret_cast<sockaddr*>(&storage), length);
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        finishConnect();
    } else if (errno == EINPROGRESS) {
        setWriteNotifier(true);
    } else {
        failConnect(errno);
    }
}

void LinkSocket::finishConnect() {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        error = errno;
    if (error != 0) {
        failConnect(error);
        return;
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
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(enabled);
}

void LinkSocket::close() {
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_connecting = false;
}
