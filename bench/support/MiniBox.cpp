/*
 * Serves prepared replies over a loopback TCP socket from a thread of its own. The constructor
 * binds and listens before it starts that thread, which then handles one connection at a time. The
 * destructor sets the stop flag, shuts the listener down and joins.
 */
#include "MiniBox.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Repeats `put` (a send or a write) until every byte is out.
template <typename Put> bool putAll(Put put, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = put(data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}
} // namespace

bool sendAll(int fd, const char* data, size_t size) {
    // With MSG_NOSIGNAL a peer that has closed makes send fail with EPIPE instead of raising
    // SIGPIPE, which by default ends the process.
    return putAll([fd](const char* p, size_t n) { return ::send(fd, p, n, MSG_NOSIGNAL); }, data,
                  size);
}

bool writeAll(int fd, const char* data, size_t size) {
    return putAll([fd](const char* p, size_t n) { return ::write(fd, p, n); }, data, size);
}

bool recvExactly(int fd, char* into, size_t size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, into, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed before `size` bytes came, a failure like any other.
        if (n <= 0)
            return false;
        into += n;
        size -= size_t(n);
    }
    return true;
}

MiniBox::MiniBox(std::vector<QByteArray> frames, std::optional<QByteArray> otherReply)
    : m_frames(std::move(frames))
    , m_otherReply(std::move(otherReply)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so the kernel picks a free one, which getsockname reads back below.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

MiniBox::~MiniBox() {
    // Set before the shutdown, so that an accept woken by it finds the flag and the loop ends.
    m_stop = true;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    m_thread.join();
}

double MiniBox::cpuSeconds() const {
    clockid_t clock;
    timespec used{};
    if (pthread_getcpuclockid(const_cast<std::thread&>(m_thread).native_handle(), &clock) != 0 ||
        clock_gettime(clock, &used) != 0)
        return -1;
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

void MiniBox::serve() {
    size_t next = 0;
    while (!m_stop) {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // The 21st byte stays zero and terminates the text for strchr and atol.
        char header[21] = {};
        if (recvExactly(fd, header, 20)) {
            const char* comma = std::strchr(header, ',');
            const long contentLength = comma ? std::atol(comma + 1) : 0;
            std::vector<char> content(size_t(std::max(0L, contentLength)));
            recvExactly(fd, content.data(), content.size());
            const bool frame = !m_otherReply || std::strncmp(header, "1021", 4) == 0;
            // `next` advances only when a frame is served, so other requests skip none; with three
            // frames, the fourth frame request gets the first again.
            const QByteArray& reply = frame ? m_frames[next++ % m_frames.size()] : *m_otherReply;
            sendAll(fd, reply.constData(), size_t(reply.size()));
        }
        ::close(fd);
    }
}
