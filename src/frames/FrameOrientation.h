#pragma once

#include <QImage>
#include <QSize>

class FrameBufferPool;

// The display orientation of live-view frames: a left-right flip when
// mirrored, then `rotate` quarter turns counter-clockwise. Any `rotate` other
// than 0, 1 and 2 turns three quarters.
class FrameOrientation {
public:
    static qint64 normalisedRotate(qint64 rotate);
    static QSize orientedSize(QSize source, qint64 rotate);

    // One pass over the pixels; the result is 32-bit (RGB32 unless the source
    // has alpha). A null source gives a null image. With a pool the result
    // is one of its buffers.
    static QImage orient(const QImage& source, bool mirror, qint64 rotate,
                         FrameBufferPool* pool = nullptr);
};
