// The EXIF reader and its formatters over hostile picture files. The first
// byte picks the container the rest is put in, so that the TIFF directory
// parser is reached through a JPEG, a TIFF and a raw (CR2-like) file alike.
#include "library/ExifPageValues.h"
#include "library/ExifReader.h"
#include "library/ExifSummary.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

QByteArray jpegWith(const QByteArray& tiff) {
    QByteArray segment = QByteArray("Exif\0\0", 6) + tiff.left(0xfff0);
    const int length = int(segment.size()) + 2;
    QByteArray jpeg("\xff\xd8\xff\xe1", 4);
    jpeg.append(char((length >> 8) & 0xff)).append(char(length & 0xff));
    jpeg.append(segment);
    jpeg.append("\xff\xd9", 2);
    return jpeg;
}

QByteArray container(uint8_t kind, const QByteArray& body) {
    switch (kind % 4) {
    case 0:
        return body;
    case 1:
        return jpegWith(QByteArray("II*\0\x08\0\0\0", 8) + body);
    case 2:
        return QByteArray("MM\0*\0\0\0\x08", 8) + body;
    default:
        return QByteArray("II*\0\x10\0\0\0CR\x02\0\0\0\0\0", 16) + body;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const ImageProperties properties = ExifReader::readData(container(data[0], body));
    if (properties.exif)
        (void)ExifSummary::summaryOf(*properties.exif);
    if (const auto page = ExifPageValues::fromProperties(properties))
        (void)page->exifText.size();
    return 0;
}
