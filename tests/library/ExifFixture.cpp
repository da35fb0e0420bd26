/*
 * Makes tiny pictures in memory and writes shooting data into picture files. The JPEG comes from
 * QImage, while the TIFF is put together byte by byte so that its header can be varied. The byte
 * functions touch no disk: a caller saves their result to a file first and can then pass its path
 * to addTags().
 */
#include "ExifFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtDebug>
#include <exiv2/exiv2.hpp>

namespace ExifFixture {

Tags canonTags() {
    return {{"Exif.Image.Make", "Canon"},
            {"Exif.Image.Model", "Canon EOS 5D Mark IV"},
            {"Exif.Image.Orientation", "1"},
            {"Exif.Image.DateTime", "2019:03:05 14:22:10"},
            {"Exif.Photo.ExposureTime", "1/250"},
            {"Exif.Photo.FNumber", "28/10"},
            {"Exif.Photo.ISOSpeedRatings", "100"},
            {"Exif.Photo.ExposureBiasValue", "-1/3"},
            {"Exif.Photo.Flash", "16"},
            {"Exif.Photo.FocalLength", "50/1"},
            {"Exif.Photo.ExposureMode", "1"}};
}

QByteArray jpegBytes() {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QByteArray tiffBytes(bool rawLike) {
    QByteArray b;
    const auto u16 = [&](quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    b.append("II");
    u16(42);
    u32(16); // first directory
    // The length is given because the marker ends in a zero byte, at which a plain C string would
    // stop.
    b.append(rawLike ? QByteArray("CR\x02\x00", 4) : QByteArray(4, '\0'));
    b.append(QByteArray(4, '\0'));
    // Must equal the number of entry() calls below, as the pixel's offset is worked out from it:
    // 16 + 2 + 8 * 12 + 4 = 118, the last byte of a 119-byte file.
    const quint16 entries = 8;
    u16(entries);
    const quint32 pixel = 16 + 2 + entries * 12 + 4;
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        // A 16-bit value belongs in the first two bytes of this field, which is where
        // little-endian order puts it.
        u32(value);
    };
    entry(256, 3, 1, 1);     // width
    entry(257, 3, 1, 1);     // height
    entry(258, 3, 1, 8);     // bits per sample
    entry(259, 3, 1, 1);     // no compression
    entry(262, 3, 1, 1);     // black is zero
    entry(273, 4, 1, pixel); // strip offset
    entry(278, 3, 1, 1);     // rows per strip
    entry(279, 4, 1, 1);     // strip byte count
    u32(0);
    b.append(char(0x80));
    return b;
}

bool addTags(const QString& path, const Tags& tags) {
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Read first, so that tags already in the file survive the write.
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        for (const auto& [key, value] : tags)
            exif[key] = value.toStdString();
        image->writeMetadata();
        return true;
    } catch (const std::exception& e) {
        qWarning() << e.what();
        return false;
    }
}

} // namespace ExifFixture
