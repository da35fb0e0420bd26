#pragma once

#include "frames/FocusModel.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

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
    QString error; // why a broken frame was refused; empty when it just does not decode

    // `viewSize` is the caller's view; `mirror` and `rotate` the display
    // orientation for this frame.
    static LiveViewFrame decode(QByteArrayView body, QSizeF viewSize, bool mirror, qint64 rotate);

    // The decoding buffers this thread keeps for its next frames, and a way
    // to let go of them (when live view ends, or between fuzz inputs).
    static qsizetype keptBytes();
    static void releaseBuffers();
};
