#pragma once

#include <QByteArrayView>
#include <QImage>

class FrameBufferPool;

// Makes an image from the bytes of a frame: JPEG straight into a 32-bit
// image, anything else through Qt's image readers. Null when the bytes do
// not decode.
class FrameImageDecoder {
public:
    // With a pool, JPEG frames are decoded into one of its buffers.
    static QImage decode(QByteArrayView bytes, FrameBufferPool* pool = nullptr);
};
