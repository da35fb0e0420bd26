#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMutex>
#include <optional>

// Turns Canon movie live-view frames into 24-bit BMP files. A frame is either
// a JPEG picture, passed through unchanged, or raw YCbCr: the width and the
// height as little-endian 16-bit numbers at bytes 4 and 8, and 2 * w * h pixel
// bytes at its end, after those fields, rows of (U, Y0, V, Y1) groups with
// signed U and V.
//
// Every YCbCr frame is converted at its own dimensions, so a recording whose
// frame size changes is shown right; rows are padded to four bytes as the
// format wants. A frame that cannot be converted (too
// short for its fields or its pixels, odd or too large dimensions, a side
// longer than a live-view frame's) returns
// the last converted picture, or nothing before the first. Safe to use from
// several threads.
class YCbCr2rgb {
public:
    static constexpr qsizetype kHeaderSize = 54;
    static constexpr qsizetype kFieldsSize = 12;      // tag, width, height
    static constexpr qsizetype kBufferSize = 6220800; // 1920 x 1080 x 3, the largest frame

    YCbCr2rgb();

    static YCbCr2rgb& sharedInstance();

    // BMP file bytes (or the JPEG unchanged), or nothing when there is no
    // picture: a JPEG after a YCbCr frame, or a frame that cannot be
    // converted before any could.
    std::optional<QByteArray> liveViewWithVideoImage(QByteArrayView frame);

    // One frame's pixels: `pixels` holds 2 * width * height bytes of
    // (U, Y0, V, Y1) groups; writes width * height * 3 BGR bytes to `out`,
    // bottom row first. `width` must be even.
    static void convert(const quint8* pixels, int width, int height, quint8* out);

private:
    std::optional<QByteArray> previous() const;

    QMutex m_mutex;
    bool m_seenYCbCr = false;
    QByteArray m_previous; // the last converted picture
};
