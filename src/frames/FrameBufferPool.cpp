/*
 * Recycles image buffers so that frames of one size and format need no new allocation. keep()
 * shares an image into a slot, and take() hands it out, old pixels included, once nobody else
 * holds it.
 */
#include "frames/FrameBufferPool.h"

#include <utility>

QImage FrameBufferPool::take(QSize size, QImage::Format format) {
    // A detached image has the pool as its only holder, and emptying the slot passes that hold on,
    // so the caller's writes neither alter a frame in use nor force a deep copy.
    for (QImage& image : m_images)
        if (!image.isNull() && image.isDetached() && image.size() == size &&
            image.format() == format)
            return std::exchange(image, QImage());
    return QImage(size, format);
}

void FrameBufferPool::keep(const QImage& image) {
    if (image.isNull() || image.sizeInBytes() > kMaxImageBytes)
        return;
    QImage* slot = nullptr;
    for (QImage& kept : m_images) {
        // The same data in two slots would count as shared, and take() could reuse neither.
        if (kept.cacheKey() == image.cacheKey())
            return;
        if (!slot && kept.isNull())
            slot = &kept;
    }
    if (!slot) {
        // Replace the oldest slot; whoever still holds its image keeps it.
        slot = &m_images[m_next];
        m_next = (m_next + 1) % m_images.size();
    }
    *slot = image;
}

void FrameBufferPool::clear() {
    m_images.fill(QImage());
}

qsizetype FrameBufferPool::keptBytes() const {
    qsizetype bytes = 0;
    for (const QImage& image : m_images)
        bytes += image.sizeInBytes();
    return bytes;
}

int FrameBufferPool::keptCount() const {
    int count = 0;
    for (const QImage& image : m_images)
        count += image.isNull() ? 0 : 1;
    return count;
}
