#include "frames/FrameOrientation.h"

#include "frames/FrameBufferPool.h"

#include <cstring>

namespace {

// Source pixel of destination pixel (dx, dy), in top-left pixel indices:
// sx = ax * dx + bx * dy + cx, sy = ay * dx + by * dy + cy, where c* are
// multiples of (W - 1) and (H - 1).
struct PixelMap {
    int ax, bx, cxW, ay, by, cyH;
};

PixelMap pixelMap(bool mirror, qint64 rotate) {
    switch (rotate) {
    case 0:
        return mirror ? PixelMap{-1, 0, 1, 0, 1, 0} : PixelMap{1, 0, 0, 0, 1, 0};
    case 1:
        return mirror ? PixelMap{0, 1, 0, 1, 0, 0} : PixelMap{0, -1, 1, 1, 0, 0};
    case 2:
        return mirror ? PixelMap{1, 0, 0, 0, -1, 1} : PixelMap{-1, 0, 1, 0, -1, 1};
    default:
        return mirror ? PixelMap{0, -1, 1, -1, 0, 1} : PixelMap{0, 1, 0, -1, 0, 1};
    }
}

void copyRows(const quint32* origin, qsizetype stepX, qsizetype stepY, quint32* dst,
              qsizetype dstStride, int width, int height) {
    for (int dy = 0; dy < height; ++dy) {
        const quint32* s = origin + dy * stepY;
        quint32* d = dst + dy * dstStride;
        if (stepX == 1) {
            std::memcpy(d, s, size_t(width) * sizeof(quint32));
        } else {
            for (int dx = 0; dx < width; ++dx)
                d[dx] = s[-dx];
        }
    }
}

// Quarter turns read the source down its columns; tiles keep both sides in
// the cache.
void copyTiles(const quint32* origin, qsizetype stepX, qsizetype stepY, quint32* dst,
               qsizetype dstStride, int width, int height) {
    constexpr int kTile = 64;
    for (int ty = 0; ty < height; ty += kTile) {
        const int yEnd = std::min(height, ty + kTile);
        for (int tx = 0; tx < width; tx += kTile) {
            const int xEnd = std::min(width, tx + kTile);
            for (int dy = ty; dy < yEnd; ++dy) {
                const quint32* s = origin + dy * stepY;
                quint32* d = dst + dy * dstStride;
                for (int dx = tx; dx < xEnd; ++dx)
                    d[dx] = s[dx * stepX];
            }
        }
    }
}

} // namespace

qint64 FrameOrientation::normalisedRotate(qint64 rotate) {
    return rotate == 0 || rotate == 1 || rotate == 2 ? rotate : 3;
}

QSize FrameOrientation::orientedSize(QSize source, qint64 rotate) {
    return normalisedRotate(rotate) % 2 == 1 ? source.transposed() : source;
}

QImage FrameOrientation::orient(const QImage& source, bool mirror, qint64 rotate,
                                FrameBufferPool* pool) {
    if (source.isNull())
        return {};
    rotate = normalisedRotate(rotate);
    QImage src = source;
    const QImage::Format format = source.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        src = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
    if (!mirror && rotate == 0)
        return src;

    const int w = src.width();
    const int h = src.height();
    const QSize size = orientedSize(src.size(), rotate);
    QImage dst = pool ? pool->take(size, src.format()) : QImage(size, src.format());
    if (dst.isNull())
        return {};

    const PixelMap map = pixelMap(mirror, rotate);
    const qsizetype srcStride = src.bytesPerLine() / qsizetype(sizeof(quint32));
    const qsizetype dstStride = dst.bytesPerLine() / qsizetype(sizeof(quint32));
    const auto* srcBits = reinterpret_cast<const quint32*>(src.constBits());
    auto* dstBits = reinterpret_cast<quint32*>(dst.bits());
    const qsizetype stepX = map.ax + map.ay * srcStride;
    const qsizetype stepY = map.bx + map.by * srcStride;
    const quint32* origin =
        srcBits + qsizetype(map.cyH) * (h - 1) * srcStride + qsizetype(map.cxW) * (w - 1);
    if (map.ay == 0)
        copyRows(origin, stepX, stepY, dstBits, dstStride, size.width(), size.height());
    else
        copyTiles(origin, stepX, stepY, dstBits, dstStride, size.width(), size.height());
    if (pool)
        pool->keep(dst);
    return dst;
}
