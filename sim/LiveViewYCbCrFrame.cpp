/*
 * Turns a rendered picture into the movie frame's bytes: encode() scales it, writes the 12-byte
 * header and then packs the pixels in pairs, each with its own luma and sharing one averaged
 * chroma. sizeOfFrame() is separate, and the caller passes its result in.
 */
#include "sim/LiveViewYCbCrFrame.h"

#include <algorithm>

namespace {

void putLittleEndian32(char* at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        at[i] = char(quint8(value >> (8 * i)));
}

// BT.601 studio range, chroma centred on zero.
int luma(QRgb p) {
    // Black gives 16; white gives 16 + 56228 / 256 = 235.
    return std::clamp(16 + (66 * qRed(p) + 129 * qGreen(p) + 25 * qBlue(p) + 128) / 256, 0, 255);
}
int blueDifference(QRgb p) {
    return std::clamp((-38 * qRed(p) - 74 * qGreen(p) + 112 * qBlue(p)) / 256, -128, 127);
}
int redDifference(QRgb p) {
    return std::clamp((112 * qRed(p) - 94 * qGreen(p) - 18 * qBlue(p)) / 256, -128, 127);
}

} // namespace

QSize LiveViewYCbCrFrame::sizeOfFrame(int n) {
    static constexpr QSize kSizes[kSizeCycle] = {kSize, {320, 240}, {1056, 704}};
    // The second modulo keeps a negative n in range: -1 becomes -1 + 3 = 2.
    return kSizes[((n % kSizeCycle) + kSizeCycle) % kSizeCycle];
}

QByteArray LiveViewYCbCrFrame::encode(const QImage& picture, QSize size) {
    const QImage image = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    // The widening to qsizetype comes before the multiplications; 640 x 424 needs 12 + 542720
    // bytes.
    QByteArray bytes(12 + qsizetype(w) * h * 2, '\0');
    bytes.replace(0, 4, "YUV2");
    putLittleEndian32(bytes.data() + 4, quint32(w));
    putLittleEndian32(bytes.data() + 8, quint32(h));
    auto* out = reinterpret_cast<quint8*>(bytes.data() + 12);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Pixels go in pairs, so widths are expected to be even, as those in the size cycle are.
        for (int x = 0; x + 1 < w; x += 2) {
            const QRgb a = line[x];
            const QRgb b = line[x + 1];
            *out++ = quint8(qint8((blueDifference(a) + blueDifference(b)) / 2));
            *out++ = quint8(luma(a));
            *out++ = quint8(qint8((redDifference(a) + redDifference(b)) / 2));
            *out++ = quint8(luma(b));
        }
    }
    return bytes;
}
