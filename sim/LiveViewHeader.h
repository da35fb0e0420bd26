#pragma once

#include <QByteArray>

// The 56 bytes the box puts before each autofocus-area live-view frame: focus
// x, y, frame width, height, the camera space's width, height and the focus
// status, each as ASCII digits zero-padded to 8 bytes.
struct LiveViewHeader {
    static constexpr int kFieldSize = 8;
    static constexpr int kSize = 7 * kFieldSize;

    int focusX = 0;
    int focusY = 0;
    int blockWidth = 0;
    int blockHeight = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    int focusStatus = 0;

    QByteArray encode() const;
};
