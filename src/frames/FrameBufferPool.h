#pragma once

#include "frames/FrameImageDecoder.h"

#include <QImage>
#include <array>

// Frame-sized images reused once nobody else holds them: a fresh multi-megabyte
// buffer per frame costs more in page faults than decoding into it. It keeps
// at most kSlots images, none larger than a live-view frame, so what it holds
// stays bounded whatever sizes come by; a larger image is never kept and goes
// as soon as its last user lets go. Not thread-safe; give each thread its own
// pool.
class FrameBufferPool {
public:
    static constexpr int kSlots = 4;
    // A 32-bit image at the live-view bound on both sides.
    static constexpr qsizetype kMaxImageBytes =
        qsizetype(FrameImageDecoder::kMaxLongSide) * FrameImageDecoder::kMaxLongSide * 4;
    static constexpr qsizetype kMaxKeptBytes = kSlots * kMaxImageBytes;

    // An image of that size and format that only the caller holds, contents
    // undefined: a kept one nobody else uses when one fits, else a new one.
    // Null when it cannot be allocated. Write into it, then keep() it.
    QImage take(QSize size, QImage::Format format);
    // Keeps a share of `image` for a later take() once its other users let
    // go of it, in place of the oldest kept one; a null image or one larger
    // than kMaxImageBytes is not kept.
    void keep(const QImage& image);
    // Lets go of every kept image.
    void clear();

    qsizetype keptBytes() const;
    int keptCount() const;

private:
    std::array<QImage, kSlots> m_images;
    size_t m_next = 0;
};
