#include "frames/FrameBufferPool.h"

QImage& FrameBufferPool::acquire(QSize size, QImage::Format format) {
    for (QImage& image : m_images)
        if (image.isDetached() && image.size() == size && image.format() == format)
            return image;
    // Replace the oldest slot; whoever still holds its image keeps it.
    QImage& slot = m_images[m_next];
    m_next = (m_next + 1) % m_images.size();
    slot = QImage(size, format);
    return slot;
}
