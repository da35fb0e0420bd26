#pragma once

#include <QImage>
#include <array>

// Frame-sized images reused once nobody else holds them: a fresh multi-megabyte
// buffer per frame costs more in page faults than decoding into it. Not
// thread-safe; give each thread its own pool.
class FrameBufferPool {
public:
    // An image of that size and format that only the pool holds, contents
    // undefined; write into it, then hand out copies. Null when it cannot be
    // allocated.
    QImage& acquire(QSize size, QImage::Format format);

private:
    std::array<QImage, 4> m_images;
    size_t m_next = 0;
};
