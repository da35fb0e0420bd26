/*
 * Lays a reference picture over a frame, as a weighted blend or an absolute difference. compose()
 * has prepared() orient, crop and scale the reference to the frame's size, then passes both to
 * blend() or difference(), which run a row function over raw 32-bit pixels through combine(). The
 * prepared reference and the output buffers are kept per thread, so repeated frames avoid most of
 * the work.
 */
#include "capture/ReferenceOverlay.h"

#include "capture/AnalysisBuffers.h"
#include "frames/FrameOrientation.h"

#include <algorithm>
#include <cstdlib>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// All three accepted formats hold four bytes a pixel in the same order, so the byte loops can read
// them without a conversion.
QImage asRgb32(const QImage& image) {
    const QImage::Format f = image.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
        f == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

bool sameShape(const QImage& a, const QImage& b) {
    return !a.isNull() && a.size() == b.size();
}

// Eight-bit weights out of 256; the byte loops run over whole rows.
void blendRow(const uchar* a, const uchar* b, uchar* out, int bytes, int w) {
    // Shared by both loops: the vector loop takes 16 bytes at a time and the plain loop finishes
    // the row, or does all of it without SSE2.
    int i = 0;
#ifdef __SSE2__
    const __m128i wb = _mm_set1_epi16(short(w)), wa = _mm_set1_epi16(short(256 - w));
    const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const auto mix = [&](__m128i x, __m128i y) {
            // The weights add up to 256, so the largest sum with rounding is 255 * 256 + 128 =
            // 65408. That fits 16 unsigned bits, which is why the shift must be the logical one.
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb));
            return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
        };
        const __m128i lo = mix(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    // Same rounding as above: 100 and 200 at w = 128 give (12800 + 25600 + 128) >> 8 = 150.
    for (; i < bytes; ++i)
        out[i] = uchar((a[i] * (256 - w) + b[i] * w + 128) >> 8);
}

void differenceRow(const uchar* a, const uchar* b, uchar* out, int bytes) {
    int i = 0;
#ifdef __SSE2__
    // The alpha bytes of both are 255: their difference is set back to 255.
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (; i + 16 <= bytes; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // Unsigned subtraction stops at 0, so one side holds the difference and the other 0: for
        // 40 and 100 they are 0 and 60, and the OR gives 60.
        const __m128i d = _mm_or_si128(_mm_subs_epu8(va, vb), _mm_subs_epu8(vb, va));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(d, opaque));
    }
#endif
    // `i` counts from the row start, so every fourth byte is the alpha byte here too.
    for (; i < bytes; ++i)
        out[i] = (i & 3) == 3 ? 255 : uchar(std::abs(int(a[i]) - int(b[i])));
}

// Both pictures must be 32-bit and of one size; the callers check this, as the rows are read
// without bounds checks.
template <typename Row> QImage combine(const QImage& frame, const QImage& reference, Row row) {
    // blend() and difference() pass different `Row` types, so each has its own buffer on each
    // thread.
    thread_local QImage kept;
    QImage& out = AnalysisBuffers::threadImage(kept, frame.size(), QImage::Format_RGB32);
    const int bytes = frame.width() * 4;
    for (int y = 0; y < frame.height(); ++y)
        row(frame.constScanLine(y), reference.constScanLine(y), out.scanLine(y), bytes);
    return out;
}
} // namespace

QRectF ReferenceOverlay::zoomCrop(QPointF centre, double factor) {
    // Written as a negation so that NaN gives the whole picture as well, along with zero and
    // negative factors.
    if (!(factor > 1))
        return {0, 0, 1, 1};
    const double side = 1 / factor;
    // Factor 4 around (0.1, 0.5) gives side 0.25; x would be -0.025 and is held at 0, y is 0.375.
    const double x = std::clamp(centre.x() - side / 2, 0.0, 1 - side);
    const double y = std::clamp(centre.y() - side / 2, 0.0, 1 - side);
    return {x, y, side, side};
}

QImage ReferenceOverlay::prepared(const OverlaySettings& settings, QSize size) {
    if (settings.reference.isNull() || size.isEmpty())
        return {};
    struct Kept {
        qint64 key = 0;
        bool mirror = false;
        qint64 rotate = -1;
        QRectF crop;
        QSize size;
        QImage image;
    };
    // One entry per thread: a change of any setting compared below, or of the size, replaces it.
    // Opacity and the difference flag are left out because they don't affect the prepared picture.
    thread_local Kept kept;
    const qint64 key = settings.reference.cacheKey();
    if (kept.key == key && kept.mirror == settings.mirror && kept.rotate == settings.rotate &&
        kept.crop == settings.crop && kept.size == size && !kept.image.isNull())
        return kept.image;
    // Orientation comes before the crop, whose fractions refer to the turned picture.
    const QImage oriented =
        FrameOrientation::orient(asRgb32(settings.reference), settings.mirror, settings.rotate);
    const QRectF unit(0, 0, 1, 1);
    // A crop wholly outside the picture falls back to all of it; one partly outside is cut to the
    // part inside.
    const QRectF crop = settings.crop.intersected(unit).isEmpty() ? unit : settings.crop & unit;
    // For a 4000 x 3000 picture, the crop (0, 0.375, 0.25, 0.25) becomes 1000 x 750 pixels at (0,
    // 1125). At least one pixel is kept, as a tiny crop can round to 0.
    const QRect part(qRound(crop.x() * oriented.width()), qRound(crop.y() * oriented.height()),
                     std::max(1, qRound(crop.width() * oriented.width())),
                     std::max(1, qRound(crop.height() * oriented.height())));
    // Stretches to exactly `size`, whatever the proportions, because the row loops need equal
    // sizes.
    QImage image = oriented.copy(part)
                       .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    kept = Kept{key, settings.mirror, settings.rotate, settings.crop, size, image};
    return image;
}

QImage ReferenceOverlay::blend(const QImage& frame, const QImage& reference, int opacityPercent) {
    const QImage a = asRgb32(frame), b = asRgb32(reference);
    // Pictures of different sizes can't be combined row by row, so the frame comes back without
    // the reference.
    if (!sameShape(a, b))
        return a;
    // Percent to 256ths, rounded down: 50 gives 128, 30 gives 76, and 100 gives 256, which leaves
    // the frame no weight.
    const int w = std::clamp(opacityPercent, 0, 100) * 256 / 100;
    return combine(a, b, [w](const uchar* x, const uchar* y, uchar* out, int bytes) {
        blendRow(x, y, out, bytes, w);
    });
}

QImage ReferenceOverlay::difference(const QImage& frame, const QImage& reference) {
    const QImage a = asRgb32(frame), b = asRgb32(reference);
    if (!sameShape(a, b))
        return a;
    return combine(a, b, differenceRow);
}

QImage ReferenceOverlay::compose(const QImage& frame, const OverlaySettings& settings) {
    // Asking for the frame's own size makes the size checks in blend() and difference() pass; an
    // empty frame gives a null reference and is returned as it is.
    const QImage reference = prepared(settings, frame.size());
    if (reference.isNull())
        return frame;
    return settings.difference ? difference(frame, reference)
                               : blend(frame, reference, settings.opacityPercent);
}
