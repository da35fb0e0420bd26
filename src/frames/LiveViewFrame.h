#pragma once

#include "frames/FocusModel.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>

// One autofocus-area reply turned into a displayable frame: the focus data
// from its header and its image in the display orientation.
struct LiveViewFrame {
    enum class Status {
        Short,  // no image after the header: ask again
        Broken, // the image bytes do not decode
        Ready,
    };

    Status status = Status::Short;
    QImage image;
    FocusModel focus;

    // `viewSize` is the caller's view; `mirror` and `rotate` the display
    // orientation for this frame.
    static LiveViewFrame decode(QByteArrayView body, QSizeF viewSize, bool mirror, qint64 rotate);
};
