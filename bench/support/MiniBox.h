#pragma once

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <optional>
#include <thread>
#include <vector>

// Plain blocking socket helpers for the benchmarks' own peers and clients.
bool sendAll(int fd, const char* data, size_t size);
bool writeAll(int fd, const char* data, size_t size); // to a file

bool recvExactly(int fd, char* into, size_t size);

// The benchmarks' minimal box: one connection per exchange; it reads the
// 20-byte header and its content, answers with the next prepared frame and
// closes. With `otherReply`, only live-view frame requests (1021) take a
// frame and every other request gets that reply.
class MiniBox {
public:
    explicit MiniBox(std::vector<QByteArray> frames,
                     std::optional<QByteArray> otherReply = std::nullopt);
    ~MiniBox();
    MiniBox(const MiniBox&) = delete;
    MiniBox& operator=(const MiniBox&) = delete;

    quint16 port() const { return m_port; }
    // The CPU time the box's own thread has used, so that a figure for the
    // whole process can leave it out; -1 where unknown.
    double cpuSeconds() const;

private:
    void serve();

    std::vector<QByteArray> m_frames;
    std::optional<QByteArray> m_otherReply;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
