#pragma once

#include <QByteArray>
#include <QImage>

// A Canon movie live-view frame: 4 bytes of tag, the width and the height as
// 32-bit little-endian numbers, then rows of (U, Y0, V, Y1) groups, U and V
// signed, top row first.
class LiveViewYCbCrFrame {
public:
    static constexpr QSize kSize{640, 424};
    // The camera changes the frame size while streaming; frame n after
    // movie mode starts takes size n modulo this cycle, the first kSize.
    static constexpr int kSizeCycle = 3;
    static QSize sizeOfFrame(int n);
    static QByteArray encode(const QImage& picture, QSize size = kSize);
};
