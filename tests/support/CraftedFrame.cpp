/*
 * Encodes a small one-colour picture with Qt and then overwrites header bytes in place, so that
 * the declared size and the pixel data disagree. The JPEG functions find the frame header by its
 * marker, while the PNG one works at fixed offsets and renews the checksum.
 */
#include "CraftedFrame.h"

#include <QBuffer>
#include <QImage>

namespace {

QByteArray encoded(const char* format) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(30, 120, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Writes the low `length` bytes of `value`, highest first: 300 in two bytes becomes 01 2C. Higher
// bits are dropped.
void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value, int length) {
    for (int i = 0; i < length; ++i)
        bytes[at + i] = char(quint8(value >> (8 * (length - 1 - i))));
}

qsizetype startOfFrame(const QByteArray& jpeg) {
    return jpeg.indexOf(QByteArrayLiteral("\xFF\xC0"));
}

quint32 crc32(QByteArrayView bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // 0u - (crc & 1u) is all ones when the low bit is set, so the polynomial is applied only
        // then.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

QByteArray CraftedFrame::jpegDeclaring(QSize declared) {
    QByteArray jpeg = encoded("JPEG");
    // FF C0, length (2 bytes), precision (1), then height and width (2 each).
    const qsizetype sof = startOfFrame(jpeg);
    putBigEndian(jpeg, sof + 5, quint32(declared.height()), 2);
    putBigEndian(jpeg, sof + 7, quint32(declared.width()), 2);
    return jpeg;
}

QByteArray CraftedFrame::jpegCutBeforeItsSize() {
    const QByteArray jpeg = encoded("JPEG");
    return jpeg.left(startOfFrame(jpeg));
}

QByteArray CraftedFrame::pngDeclaring(QSize declared) {
    QByteArray png = encoded("PNG");
    // Signature (8), IHDR length (4) and type (4), width and height (4 each),
    // five more bytes of IHDR, then its checksum over type and data.
    putBigEndian(png, 16, quint32(declared.width()), 4);
    putBigEndian(png, 20, quint32(declared.height()), 4);
    // Must follow both size writes, since the 17 bytes summed from offset 12 include them.
    putBigEndian(png, 29, crc32(QByteArrayView(png).sliced(12, 17)), 4);
    return png;
}

QByteArray CraftedFrame::focusHeader() {
    QByteArray header;
    for (const char* field : {"2700", "1800", "600", "400", "6000", "4000", "2"})
        header += QByteArray(field).leftJustified(8, '\0');
    return header;
}
