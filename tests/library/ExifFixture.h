#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// Pictures with known shooting data, made with exiv2.
namespace ExifFixture {

using Tags = QList<std::pair<const char*, QString>>; // exiv2 key, value text

// The shooting data of a typical picture.
Tags canonTags();
// A small JPEG without metadata.
QByteArray jpegBytes();
// A 1x1 grey TIFF, little-endian; rawLike adds Canon's raw marker (CR2).
QByteArray tiffBytes(bool rawLike);
// Writes the tags into the picture file; false when exiv2 refuses.
bool addTags(const QString& path, const Tags& tags);

} // namespace ExifFixture
