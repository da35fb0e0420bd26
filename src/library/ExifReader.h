#pragma once

#include "library/ImageProperties.h"

#include <QByteArray>
#include <QString>

// Reads the EXIF and TIFF properties of the first image in a picture file
// with exiv2, without decoding the picture. A file that cannot be read, or
// that exiv2 rejects in any way, gives no properties; nothing is thrown.
class ExifReader {
public:
    ExifReader() = delete;

    static ImageProperties readFile(const QString& path);
    static ImageProperties readData(const QByteArray& data);
};
