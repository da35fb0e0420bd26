#pragma once

#include "frames/FocusModel.h"

#include <QByteArrayView>
#include <optional>

// The 56 bytes in front of each autofocus-area live-view frame: seven 8-byte
// ASCII fields (focus x, y, frame width, height, the camera space's width,
// height, and the focus status), each zero-padded. The frame image follows.
struct AfFrameHeader {
    static constexpr qsizetype kFieldSize = 8;
    static constexpr qsizetype kFieldCount = 7;
    static constexpr qsizetype kSize = kFieldSize * kFieldCount;

    double focusX = 0;
    double focusY = 0;
    double blockWidth = 0;
    double blockHeight = 0;
    double viewWidth = 0;
    double viewHeight = 0;
    qint64 focusStatus = 0;

    // Nothing when `bytes` is shorter than the header. Each field reads as
    // its leading number; anything else in it reads as 0.
    static std::optional<AfFrameHeader> decode(QByteArrayView bytes);

    // The camera-side fields of `model`; the picture space is the caller's.
    void fill(FocusModel& model) const;
};
