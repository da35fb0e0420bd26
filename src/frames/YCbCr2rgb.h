#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMutex>
#include <array>
#include <memory>
#include <optional>

// Turns Canon movie live-view frames into 24-bit BMP files. A frame is either
// a JPEG picture, passed through unchanged, or raw YCbCr: the width and the
// height as little-endian numbers at bytes 4 and 8, and 2 * w * h pixel bytes
// at its end, rows of (U, Y0, V, Y1) groups with signed U and V.
//
// The first YCbCr frame fixes the bitmap header and the dimensions for the
// rest of the process; a frame that cannot be converted returns that header
// with the previous pixels. Safe to use from several threads.
class YCbCr2rgb {
public:
    static constexpr qsizetype kHeaderSize = 54;
    static constexpr qsizetype kBufferSize = 6220800; // 1920 x 1080 x 3

    YCbCr2rgb();

    static YCbCr2rgb& sharedInstance();

    // BMP file bytes (or the JPEG unchanged), or nothing when there is no
    // picture: a JPEG after a YCbCr frame, a first frame too short for its
    // dimensions, or dimensions too large for the pixel buffer.
    std::optional<QByteArray> liveViewWithVideoImage(QByteArrayView frame);

    // One frame's pixels: `pixels` holds 2 * width * height bytes of
    // (U, Y0, V, Y1) groups; writes width * height * 3 BGR bytes to `out`,
    // bottom row first. `width` must be even.
    static void convert(const quint8* pixels, int width, int height, quint8* out);

private:
    QMutex m_mutex;
    std::array<quint8, kHeaderSize> m_header;
    int m_width = 0;
    int m_height = 0;
    bool m_headerPrepared = false;
    std::unique_ptr<quint8[]> m_buffer;
};
