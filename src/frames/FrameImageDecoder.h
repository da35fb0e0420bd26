#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

class FrameBufferPool;

// Makes an image from the bytes of a frame: JPEG straight into a 32-bit
// image, anything else through Qt's image readers. A frame whose header
// declares more pixels than any live-view or movie frame has is refused from
// its header, before anything is allocated for it: a few hundred bytes could
// otherwise ask for gigabytes.
class FrameImageDecoder {
public:
    // Live-view and movie frames stay below this on their long side.
    static constexpr int kMaxLongSide = 2000;

    struct Result {
        QImage image;  // null when the bytes do not decode or were refused
        QString error; // why they were refused; empty when they just do not decode
    };

    // With a pool, JPEG frames are decoded into one of its buffers.
    static Result decode(QByteArrayView bytes, FrameBufferPool* pool = nullptr);
};
