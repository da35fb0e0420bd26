#include "frames/FrameOrientation.h"

#include "frames/FrameBufferPool.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Source pixel of destination pixel (dx, dy), in top-left pixel indices:
// sx = ax * dx + bx * dy + cx, sy = ay * dx + by * dy + cy, where c* are
// multiples of (W - 1) and (H - 1).
struct PixelMap {
    int ax, bx, cxW, ay, by, cyH;
};

PixelMap pixelMap(bool mirror, qint64 rotate) {
    // In case 1 unmirrored, sx = W - 1 - dy and sy = dx, so the source's top-right pixel lands at
    // the top left: a counter-clockwise turn.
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
        // stepX is 1 or -1 here, as the caller sends only maps that stay within a source row.
        // Forward rows can be copied whole; the others are read backwards from the right edge.
        if (stepX == 1) {
            std::memcpy(d, s, size_t(width) * sizeof(quint32));
        } else {
            for (int dx = 0; dx < width; ++dx)
                d[dx] = s[-dx];
        }
    }
}

// One destination pixel at a time over [x0, x1) x [y0, y1).
void copyPixels(const quint32* origin, qsizetype stepX, qsizetype stepY, quint32* dst,
                qsizetype dstStride, int x0, int x1, int y0, int y1) {
    for (int dy = y0; dy < y1; ++dy) {
        const quint32* s = origin + dy * stepY;
        quint32* d = dst + dy * dstStride;
        for (int dx = x0; dx < x1; ++dx)
            d[dx] = s[dx * stepX];
    }
}

#ifdef __SSE2__
// A quarter turn moves one pixel along a source row (stepY = +-1) per
// destination row: four source rows of four pixels, transposed in registers,
// are four destination rows of four. Streaming stores skip reading the
// destination into the cache first: a reused buffer was last read by the
// threads that showed an earlier frame, on other cores.
template <bool Stream>
void copyBlock(const quint32* origin, qsizetype stepX, qsizetype stepY, quint32* dst,
               qsizetype dstStride, int dx, int dy) {
    const quint32* s = origin + dx * stepX + dy * stepY;
    const auto load = [&](qsizetype row) {
        const quint32* p = s + row * stepX;
        if (stepY == 1)
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 3)),
                                 _MM_SHUFFLE(0, 1, 2, 3));
    };
    const __m128i r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3);
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
    quint32* d = dst + dy * dstStride + dx;
    const auto store = [](quint32* at, __m128i value) {
        if constexpr (Stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(at), value);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
    };
    store(d, _mm_unpacklo_epi64(t0, t1));
    store(d + dstStride, _mm_unpackhi_epi64(t0, t1));
    store(d + 2 * dstStride, _mm_unpacklo_epi64(t2, t3));
    store(d + 3 * dstStride, _mm_unpackhi_epi64(t2, t3));
}
#endif

// Quarter turns read the source down its columns; tiles keep both sides in
// the cache.
void copyTiles(const quint32* origin, qsizetype stepX, qsizetype stepY, quint32* dst,
               qsizetype dstStride, int width, int height) {
    constexpr int kTile = 64;
#ifdef __SSE2__
    // Whole aligned blocks stream; anything else stores as usual.
    const bool stream = reinterpret_cast<quintptr>(dst) % 16 == 0 && dstStride % 4 == 0;
#endif
    for (int ty = 0; ty < height; ty += kTile) {
        const int yEnd = std::min(height, ty + kTile);
        for (int tx = 0; tx < width; tx += kTile) {
            const int xEnd = std::min(width, tx + kTile);
#ifdef __SSE2__
            if (stepY == 1 || stepY == -1) {
                const int xBlocks = tx + (xEnd - tx) / 4 * 4;
                const int yBlocks = ty + (yEnd - ty) / 4 * 4;
                for (int dy = ty; dy < yBlocks; dy += 4)
                    for (int dx = tx; dx < xBlocks; dx += 4)
                        if (stream)
                            copyBlock<true>(origin, stepX, stepY, dst, dstStride, dx, dy);
                        else
                            copyBlock<false>(origin, stepX, stepY, dst, dstStride, dx, dy);
                copyPixels(origin, stepX, stepY, dst, dstStride, xBlocks, xEnd, ty, yBlocks);
                copyPixels(origin, stepX, stepY, dst, dstStride, tx, xEnd, yBlocks, yEnd);
                continue;
            }
#endif
            copyPixels(origin, stepX, stepY, dst, dstStride, tx, xEnd, ty, yEnd);
        }
    }
#ifdef __SSE2__
    // Streamed stores are weakly ordered: they land before the image is
    // handed to another thread.
    if (stream)
        _mm_sfence();
#endif
}

} // namespace

qint64 FrameOrientation::normalisedRotate(qint64 rotate) {
    // Not a modulo: 5 and -1 both give 3.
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
