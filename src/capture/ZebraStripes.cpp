#include "capture/ZebraStripes.h"

#include "capture/AnalysisBuffers.h"

#include <algorithm>
#include <array>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
#ifdef __SSE2__
// Sixteen byte masks widened to four registers of four 32-bit masks.
inline void widen(__m128i bytes, __m128i (&out)[4]) {
    const __m128i lo = _mm_unpacklo_epi8(bytes, bytes), hi = _mm_unpackhi_epi8(bytes, bytes);
    out[0] = _mm_unpacklo_epi16(lo, lo);
    out[1] = _mm_unpackhi_epi16(lo, lo);
    out[2] = _mm_unpacklo_epi16(hi, hi);
    out[3] = _mm_unpackhi_epi16(hi, hi);
}

inline __m128i load(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

// One row: the highlight stripe where luma >= high, else the shadow stripe
// where luma <= low (when low >= 0), else transparent. Returns how many
// pixels it did; the caller does the rest one by one.
int stripeRow(const uchar* in, uint32_t* out, int cols, uchar high, int low,
              const uint32_t* highRow, const uint32_t* lowRow) {
    int x = 0;
#ifdef __SSE2__
    const __m128i h = _mm_set1_epi8(char(high));
    const __m128i l = _mm_set1_epi8(char(low < 0 ? 0 : low));
    for (; x + 16 <= cols; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        // Unsigned v >= high is max(v, high) == v.
        __m128i highMask[4], lowMask[4];
        widen(_mm_cmpeq_epi8(_mm_max_epu8(v, h), v), highMask);
        if (low >= 0)
            widen(_mm_cmpeq_epi8(_mm_min_epu8(v, l), v), lowMask);
        for (int k = 0; k < 4; ++k) {
            __m128i pixels = _mm_and_si128(highMask[k], load(highRow + x + 4 * k));
            if (low >= 0)
                pixels = _mm_or_si128(
                    pixels, _mm_andnot_si128(highMask[k],
                                             _mm_and_si128(lowMask[k], load(lowRow + x + 4 * k))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * k), pixels);
        }
    }
#else
    (void)in, (void)out, (void)cols, (void)high, (void)low, (void)highRow, (void)lowRow;
#endif
    return x;
}
} // namespace

int ZebraStripes::highlightThreshold(int percent) {
    const int p = std::clamp(percent, 0, 100);
    return (p * 255 + 99) / 100;
}

int ZebraStripes::shadowThreshold(int percent) {
    return std::clamp(percent, 0, 100) * 255 / 100;
}

int ZebraStripes::phaseFor(quint64 frame) {
    // Half a pixel a frame: at 30 frames a second the stripes cross their
    // period about twice a second.
    return int((frame / 2) % kPeriod);
}

QImage ZebraStripes::draw(const cv::Mat& luma, const ZebraLevels& levels, int phase) {
    if (luma.empty())
        return {};
    thread_local QImage kept;
    QImage& overlay = AnalysisBuffers::threadImage(kept, QSize(luma.cols, luma.rows),
                                                   QImage::Format_ARGB32_Premultiplied);
    const int cols = luma.cols;
    // One row of stripes, a period longer than the frame: row y reads it from
    // an offset, so the inner loop is a compare and a copy.
    thread_local std::vector<uint32_t> high, low;
    high.resize(size_t(cols + kPeriod));
    low.resize(size_t(cols + kPeriod));
    for (int i = 0; i < cols + kPeriod; ++i) {
        const bool stripe = i % kPeriod < kStripe;
        high[size_t(i)] = stripe ? kHighlight : 0u;
        low[size_t(i)] = stripe ? kShadow : 0u;
    }
    const auto h = uchar(highlightThreshold(levels.highlightPercent));
    const int s = levels.shadows ? shadowThreshold(levels.shadowPercent) : -1;
    const int shift = ((phase % kPeriod) + kPeriod) % kPeriod;
    for (int y = 0; y < luma.rows; ++y) {
        const uchar* in = luma.ptr<uchar>(y);
        auto* out = reinterpret_cast<uint32_t*>(overlay.scanLine(y));
        // Highlight stripes are constant along x + y, shadow ones along x - y.
        const uint32_t* highRow = high.data() + (y + shift) % kPeriod;
        const uint32_t* lowRow = low.data() + (kPeriod - (y + shift) % kPeriod) % kPeriod;
        int x = stripeRow(in, out, cols, h, s, highRow, lowRow);
        for (; x < cols; ++x)
            out[x] = in[x] >= h ? highRow[x] : (s >= 0 && in[x] <= s ? lowRow[x] : 0u);
    }
    return overlay;
}
