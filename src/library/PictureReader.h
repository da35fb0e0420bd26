#pragma once

#include "library/ImageProperties.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// A picture file read for showing: decoded straight to the size it is shown
// at (the decoder scales, so a 24 MP JPEG is never held whole) and, when
// asked, its EXIF and TIFF properties read from the same source. Slow (a
// file read, a decode): run it on a worker, never on the GUI thread.
class PictureReader {
public:
    PictureReader() = delete;

    struct Picture {
        QImage image; // null when the file does not decode
        ImageProperties properties;
    };
    // The file's orientation tag is applied (unless asked not to), so a
    // portrait shot stands upright; the file itself is never changed.
    struct Request {
        QSize fitIn; // shown within this size, aspect kept; never enlarged
        bool withProperties = false;
        // The orientation tag left unapplied: the pixels as the camera's
        // sensor gave them, as its live-view frames come.
        bool asStored = false;
    };

    // From the file at `path` (a RAW file is opened, never read whole: a
    // format no plugin knows fails on its header).
    static Picture fromFile(const QString& path, const Request& request);
    // From bytes already in memory.
    static Picture fromData(const QByteArray& data, const Request& request);
};
