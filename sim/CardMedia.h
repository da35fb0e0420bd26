#pragma once

#include "sim/CardShot.h"

#include <QByteArray>
#include <QSize>

// Makes the bytes of the card's pictures: a rendered JPEG and a TIFF-based
// RAW file, both with EXIF matching the shot, and small JPEG thumbnails.
// Deterministic for a given seed and shot. Nothing is thrown; a file exiv2
// cannot tag comes out without EXIF.
class CardMedia {
public:
    static constexpr QSize kPictureSize{1536, 1024};
    static constexpr QSize kThumbnailSize{160, 120};

    static QByteArray jpeg(const CardShot& shot, quint32 seed);
    static QByteArray raw(const CardShot& shot, quint32 seed);
    static QByteArray thumbnail(quint32 seed);

private:
    static QByteArray encode(const QSize& size, quint32 seed, int quality);
};
