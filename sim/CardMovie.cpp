/*
 * Assembles a QuickTime file in memory from nested length-prefixed boxes. box() wraps a finished
 * payload, so inner boxes are built before the outer ones that count their length. All numbers are
 * written big-endian, as the format requires.
 */
#include "sim/CardMovie.h"

#include <QBuffer>
#include <QtEndian>
#include <algorithm>
#include <limits>

namespace {

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

// The length includes its own four bytes and the four of the type. The movie header payload is 100
// bytes, so its box states 108.
QByteArray box(const char type[5], const QByteArray& payload) {
    QByteArray out;
    put32(out, quint32(8 + payload.size()));
    out.append(type, 4);
    return out + payload;
}

// Movie header, version 0, time scale 1000 (milliseconds).
QByteArray movieHeader(qint64 durationMs) {
    QByteArray p;
    put32(p, 0); // version and flags
    put32(p, 0); // creation time
    put32(p, 0); // modification time
    put32(p, 1000);
    // A negative duration becomes 0 and one too large for 32 bits becomes the maximum, instead of
    // wrapping. At this time scale 2500 means 2.5 seconds.
    put32(p, quint32(std::clamp<qint64>(durationMs, 0, std::numeric_limits<quint32>::max())));
    put32(p, 0x00010000); // rate 1.0
    put16(p, 0x0100);     // volume 1.0
    p.append(10, '\0');   // reserved
    const quint32 identity[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
    for (const quint32 value : identity)
        put32(p, value);
    for (int i = 0; i < 6; ++i)
        put32(p, 0); // preview, poster, selection and current times
    put32(p, 1);     // next track id
    return box("mvhd", p);
}

} // namespace

QByteArray CardMovie::container(qint64 durationMs, const QByteArray& firstFrameJpeg) {
    QByteArray type;
    type.append("qt  ", 4);
    put32(type, 0x20050300);
    type.append("qt  ", 4);
    return box("ftyp", type) + box("moov", movieHeader(durationMs)) +
           box("free", QByteArray(kLabel)) + box("mdat", firstFrameJpeg);
}

QByteArray CardMovie::thumbnail(const QImage& frame) {
    // The height follows the aspect ratio: a 1920 by 1080 frame becomes 160 by 90.
    const QImage small = frame.scaledToWidth(kThumbnailWidth, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG", 85);
    return bytes;
}
