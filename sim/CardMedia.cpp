/*
 * Draws a synthetic picture from a seed, encodes it as JPEG and writes the shot's settings into it
 * as EXIF through exiv2. The RAW path draws nothing and tags a minimal TIFF header instead. Both
 * paths build their tags with exifOf() and write them with tagged(), and both return the untagged
 * bytes when exiv2 throws. Thumbnails come from the same drawing code and seed at a smaller size,
 * without EXIF.
 */
#include "sim/CardMedia.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <mutex>

namespace {

void prepareExiv2() {
    static std::once_flag once;
    // The log level is global to the process, so it is set once; call_once also makes concurrent
    // first callers wait until it is set.
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// A landscape of soft colour bands with a few discs, the same every time for
// one seed, at any size (the thumbnail is the picture made small).
QImage render(const QSize& size, quint32 seed) {
    // The order of the draws is part of the result: the hue first, then x, y, radius and colour
    // for each disc. Adding or moving a draw changes the picture that a seed gives.
    QRandomGenerator random(seed);
    const int hue = int(random.bounded(360));
    const QColor top = QColor::fromHsv(hue, 120, 230);
    // The modulo keeps the hue within 0 to 359: a top hue of 300 gives 440 % 360 = 80.
    const QColor bottom = QColor::fromHsv((hue + 140) % 360, 200, 90);
    struct Disc {
        double x, y, r;
        QRgb colour;
    };
    Disc discs[4];
    for (Disc& d : discs) {
        // Positions and radii are fractions of the image, so the draws do not depend on its size.
        d.x = random.bounded(1.0);
        d.y = random.bounded(1.0);
        d.r = 0.05 + random.bounded(0.15);
        d.colour = QColor::fromHsv(int(random.bounded(360)), 180, 220).rgb();
    }
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width();
    const int h = size.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double t = double(y) / h;
        const QRgb band = qRgb(int(top.red() * (1 - t) + bottom.red() * t),
                               int(top.green() * (1 - t) + bottom.green() * t),
                               int(top.blue() * (1 - t) + bottom.blue() * t));
        for (int x = 0; x < w; ++x)
            line[x] = band;
        for (const Disc& d : discs) {
            const double dy = (t - d.y) * h;
            // The radius is taken from the height in both directions, which keeps the discs round
            // although the picture is 3:2 and the thumbnail 4:3.
            const double radius = d.r * h;
            if (dy * dy > radius * radius)
                continue;
            // Half the width of the disc on this row, by Pythagoras: radius 100 at dy 60 gives 80.
            const double half = std::sqrt(radius * radius - dy * dy);
            // A disc may reach over the edge; without the clamps the fill would write outside the
            // row.
            const int from = std::max(0, int(d.x * w - half));
            const int to = std::min(w, int(d.x * w + half));
            for (int x = from; x < to; ++x)
                line[x] = d.colour;
        }
    }
    return image;
}

Exiv2::ExifData exifOf(const CardShot& shot) {
    Exiv2::ExifData exif;
    const std::string when =
        shot.dateTime.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
    exif["Exif.Image.Make"] = shot.make.toStdString();
    exif["Exif.Image.Model"] = shot.model.toStdString();
    exif["Exif.Image.DateTime"] = when;
    exif["Exif.Photo.DateTimeOriginal"] = when;
    exif["Exif.Photo.ExposureTime"] =
        Exiv2::URational(static_cast<uint32_t>(shot.exposureNumerator),
                         static_cast<uint32_t>(shot.exposureDenominator));
    // Stored in tenths, so 5.6 becomes 56/10; rounding keeps a product just below 56 from being
    // cut to 55.
    exif["Exif.Photo.FNumber"] =
        Exiv2::URational(static_cast<uint32_t>(std::lround(shot.fNumber * 10)), 10);
    exif["Exif.Photo.ISOSpeedRatings"] = static_cast<uint16_t>(shot.iso);
    // Hundredths in a signed rational, since the bias can be negative: -0.3 becomes -30/100.
    exif["Exif.Photo.ExposureBiasValue"] =
        Exiv2::Rational(static_cast<int32_t>(std::lround(shot.exposureBias * 100)), 100);
    exif["Exif.Photo.Flash"] = static_cast<uint16_t>(shot.flash);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(static_cast<uint32_t>(shot.focalLength), 1);
    if (shot.orientation != 1)
        exif["Exif.Image.Orientation"] = static_cast<uint16_t>(shot.orientation);
    return exif;
}

QByteArray bytesOf(Exiv2::BasicIo& io) {
    QByteArray bytes(static_cast<qsizetype>(io.size()), Qt::Uninitialized);
    // Writing may leave the position anywhere, so it goes back to the start before the whole file
    // is read.
    io.seek(0, Exiv2::BasicIo::beg);
    io.read(reinterpret_cast<Exiv2::byte*>(bytes.data()), static_cast<long>(bytes.size()));
    return bytes;
}

QByteArray tagged(const QByteArray& file, const Exiv2::ExifData& exif) {
    prepareExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(file.constData()), static_cast<long>(file.size()));
        if (!image.get())
            return file;
        image->setExifData(exif);
        image->writeMetadata();
        // The tagged file is read from the image's own io; the input stays as it was and can still
        // be returned on failure.
        return bytesOf(image->io());
    } catch (...) {
        return file;
    }
}

} // namespace

QByteArray CardMedia::encode(const QSize& size, quint32 seed, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    render(size, seed).save(&buffer, "JPEG", quality);
    return bytes;
}

QByteArray CardMedia::jpeg(const CardShot& shot, quint32 seed) {
    const QByteArray plain = encode(kPictureSize, seed, 85);
    // exifOf() runs before tagged() is entered, so its exceptions need a catch here.
    try {
        return tagged(plain, exifOf(shot));
    } catch (...) {
        return plain;
    }
}

QByteArray CardMedia::thumbnail(quint32 seed) {
    return encode(kThumbnailSize, seed, 75);
}

QByteArray CardMedia::raw(const CardShot& shot, quint32 seed) {
    // exiv2 tags TIFF files but does not start one: begin with a little-endian
    // header and one directory holding the image width.
    const quint32 width = quint32(kPictureSize.width());
    // The header is 26 bytes: 8 of header, 2 for the entry count, 12 for the entry and 4 for the
    // next offset. The width goes in low byte first, so 1536 (0x0600) is stored as 0x00, 0x06.
    const char header[] = {'I',
                           'I',
                           42,
                           0,
                           8,
                           0,
                           0,
                           0, // header, IFD at 8
                           1,
                           0, // one entry
                           0,
                           1,
                           4,
                           0,
                           1,
                           0,
                           0,
                           0, // ImageWidth, LONG, 1
                           char(width & 0xff),
                           char((width >> 8) & 0xff),
                           0,
                           0, // value
                           0,
                           0,
                           0,
                           0}; // no next IFD
    try {
        Exiv2::ExifData exif = exifOf(shot);
        exif["Exif.Image.ImageWidth"] = width;
        exif["Exif.Image.ImageLength"] = static_cast<uint32_t>(kPictureSize.height());
        // No pixels depend on the seed here, so its hex text (255 becomes "ff") is what tells
        // apart two RAW files with the same settings.
        exif["Exif.Photo.ImageUniqueID"] = QByteArray::number(seed, 16).toStdString();
        return tagged(QByteArray(header, sizeof header), exif);
    } catch (...) {
        return QByteArray(header, sizeof header);
    }
}
