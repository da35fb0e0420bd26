#include "frames/YCbCr2rgb.h"

#include "frames/FrameImageDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZUNO_YCBCR_SSSE3 1
#endif

namespace {

// A standard 24-bit BMP header for 720 x 480, little-endian throughout.
constexpr std::array<quint8, YCbCr2rgb::kHeaderSize> kHeaderTemplate = {
    'B',  'M',              // signature
    0x36, 0xD2, 0x0F, 0x00, // file size 1036854
    0x00, 0x00, 0x00, 0x00, // reserved
    0x36, 0x00, 0x00, 0x00, // pixel data offset 54
    0x28, 0x00, 0x00, 0x00, // information header size 40
    0xD0, 0x02, 0x00, 0x00, // width 720
    0xE0, 0x01, 0x00, 0x00, // height 480, rows bottom-up
    0x01, 0x00,             // planes
    0x18, 0x00,             // bits per pixel
    0x00, 0x00, 0x00, 0x00, // no compression
    0x00, 0xD2, 0x0F, 0x00, // image size 1036800
    0xC4, 0x0E, 0x00, 0x00, // 3780 pixels per metre
    0xC4, 0x0E, 0x00, 0x00, // 3780 pixels per metre
    0x00, 0x00, 0x00, 0x00, // colours used
    0x00, 0x00, 0x00, 0x00, // important colours
};

void putLittleEndian32(quint8* at, quint32 value) {
    at[0] = quint8(value);
    at[1] = quint8(value >> 8);
    at[2] = quint8(value >> 16);
    at[3] = quint8(value >> 24);
}

// The coefficients carry three decimals, so each channel is an exact integer
// in thousandths; in float those sums are exact (below 2^24), and the half
// added before scaling keeps whole results from rounding just below their
// integer. Negative sums end at 0 either way.
inline quint8 channel(float thousandths) {
    const float value = (thousandths + 0.5f) * 0.001f;
    return quint8(std::clamp(int(value), 0, 255));
}

} // namespace

YCbCr2rgb::YCbCr2rgb() = default;

YCbCr2rgb& YCbCr2rgb::sharedInstance() {
    static YCbCr2rgb instance;
    return instance;
}

namespace {

// One group (two pixels) the plain way; the vector path below computes the
// very same float operations, so both give identical bytes.
inline void convertGroup(const quint8* in, quint8* o) {
    const float u = float(qint8(in[0]));
    const float y0 = float(int(in[1]) - 16) * 1164.0f;
    const float v = float(qint8(in[2]));
    const float y1 = float(int(in[3]) - 16) * 1164.0f;
    const float r = 1596.0f * v;
    const float gr = -813.0f * v - 392.0f * u;
    const float b = 2017.0f * u;
    o[0] = channel(y0 + b);
    o[1] = channel(y0 + gr);
    o[2] = channel(y0 + r);
    o[3] = channel(y1 + b);
    o[4] = channel(y1 + gr);
    o[5] = channel(y1 + r);
}

void convertRowPlain(const quint8* in, quint8* out, int groups) {
    for (int g = 0; g < groups; ++g)
        convertGroup(in + 4 * g, out + 6 * g);
}

#ifdef ZUNO_YCBCR_SSSE3
// Four groups per step: each 32-bit lane holds one (U, Y0, V, Y1) group, so
// shifts take the four channels apart without shuffles; the saturating packs
// clamp to 0..255, and two byte shuffles put the results in B, G, R order.
__attribute__((target("ssse3"))) void convertRowSsse3(const quint8* in, quint8* out, int groups) {
    const __m128 k1164 = _mm_set1_ps(1164.0f);
    const __m128 k1596 = _mm_set1_ps(1596.0f);
    const __m128 kMinus813 = _mm_set1_ps(-813.0f);
    const __m128 k392 = _mm_set1_ps(392.0f);
    const __m128 k2017 = _mm_set1_ps(2017.0f);
    const __m128 kHalf = _mm_set1_ps(0.5f);
    const __m128 kThousandth = _mm_set1_ps(0.001f);
    const __m128i k16 = _mm_set1_epi32(16);
    const __m128i kByte = _mm_set1_epi32(0xFF);
    // P holds b0, g0, r0, b1 (four groups each), Q holds g1, r1.
    const __m128i firstFromP =
        _mm_setr_epi8(0, 4, 8, 12, -1, -1, 1, 5, 9, 13, -1, -1, 2, 6, 10, 14);
    const __m128i firstFromQ =
        _mm_setr_epi8(-1, -1, -1, -1, 0, 4, -1, -1, -1, -1, 1, 5, -1, -1, -1, -1);
    const __m128i restFromP =
        _mm_setr_epi8(-1, -1, 3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i restFromQ =
        _mm_setr_epi8(2, 6, -1, -1, -1, -1, 3, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    const auto value = [&](__m128 thousandths) {
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(thousandths, kHalf), kThousandth));
    };
    int g = 0;
    for (; g + 4 <= groups; g += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * g));
        const __m128 u = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(x, 24), 24));
        const __m128 v = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(x, 8), 24));
        const __m128 y0 = _mm_mul_ps(
            _mm_cvtepi32_ps(_mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(x, 8), kByte), k16)), k1164);
        const __m128 y1 =
            _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(_mm_srli_epi32(x, 24), k16)), k1164);
        const __m128 r = _mm_mul_ps(k1596, v);
        const __m128 gr = _mm_sub_ps(_mm_mul_ps(kMinus813, v), _mm_mul_ps(k392, u));
        const __m128 b = _mm_mul_ps(k2017, u);
        const __m128i b0g0 = _mm_packs_epi32(value(_mm_add_ps(y0, b)), value(_mm_add_ps(y0, gr)));
        const __m128i r0b1 = _mm_packs_epi32(value(_mm_add_ps(y0, r)), value(_mm_add_ps(y1, b)));
        const __m128i g1r1 = _mm_packs_epi32(value(_mm_add_ps(y1, gr)), value(_mm_add_ps(y1, r)));
        const __m128i p = _mm_packus_epi16(b0g0, r0b1);
        const __m128i q = _mm_packus_epi16(g1r1, g1r1);
        const __m128i first =
            _mm_or_si128(_mm_shuffle_epi8(p, firstFromP), _mm_shuffle_epi8(q, firstFromQ));
        const __m128i rest =
            _mm_or_si128(_mm_shuffle_epi8(p, restFromP), _mm_shuffle_epi8(q, restFromQ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 6 * g), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 6 * g + 16), rest);
    }
    convertRowPlain(in + 4 * g, out + 6 * g, groups - g);
}
#endif

} // namespace

void YCbCr2rgb::convert(const quint8* pixels, int width, int height, quint8* out) {
    const qsizetype rowIn = qsizetype(width) * 2;
    const qsizetype rowOut = qsizetype(width) * 3;
    const int groups = width / 2;
#ifdef ZUNO_YCBCR_SSSE3
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
#endif
    for (int row = 0; row < height; ++row) {
        const quint8* in = pixels + qsizetype(height - 1 - row) * rowIn;
        quint8* o = out + qsizetype(row) * rowOut;
#ifdef ZUNO_YCBCR_SSSE3
        if (ssse3) {
            convertRowSsse3(in, o, groups);
            continue;
        }
#endif
        convertRowPlain(in, o, groups);
    }
}

std::optional<QByteArray> YCbCr2rgb::liveViewWithVideoImage(QByteArrayView frame) {
    QMutexLocker lock(&m_mutex);
    const auto* bytes = reinterpret_cast<const quint8*>(frame.data());
    const qsizetype length = frame.size();
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        if (m_seenYCbCr)
            return std::nullopt;
        return frame.toByteArray();
    }
    // The dimensions come from bytes 4 to 11; a frame without them has
    // nothing to convert and is no YCbCr frame yet.
    if (length < kFieldsSize)
        return previous();
    m_seenYCbCr = true;
    const int width = bytes[4] | (bytes[5] << 8);
    const int height = bytes[8] | (bytes[9] << 8);
    const qint64 frameBytes = qint64(width) * height * 2;
    // Each frame at its own size; its pixels are its last 2 * w * h bytes and
    // never overlap the fields.
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 ||
        std::max(width, height) > FrameImageDecoder::kMaxLongSide ||
        qint64(width) * height * 3 > kBufferSize || length - kFieldsSize < frameBytes)
        return previous();
    // Bitmap rows are padded to four bytes.
    const qsizetype rowIn = qsizetype(width) * 2;
    const qsizetype rowOut = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    const qsizetype pixelBytes = rowOut * height;
    QByteArray out(kHeaderSize + pixelBytes, Qt::Uninitialized);
    auto* header = reinterpret_cast<quint8*>(out.data());
    std::memcpy(header, kHeaderTemplate.data(), kHeaderSize);
    putLittleEndian32(header + 2, quint32(pixelBytes + kHeaderSize));
    putLittleEndian32(header + 18, quint32(width));
    putLittleEndian32(header + 22, quint32(height));
    const quint8* pixels = bytes + (length - frameBytes);
    quint8* body = header + kHeaderSize;
    if (rowOut == qsizetype(width) * 3) {
        convert(pixels, width, height, body);
    } else {
        for (int row = 0; row < height; ++row) {
            quint8* o = body + row * rowOut;
            convert(pixels + qsizetype(height - 1 - row) * rowIn, width, 1, o);
            std::memset(o + qsizetype(width) * 3, 0, size_t(rowOut - qsizetype(width) * 3));
        }
    }
    m_previous = out;
    return out;
}

std::optional<QByteArray> YCbCr2rgb::previous() const {
    if (m_previous.isEmpty())
        return std::nullopt;
    return m_previous;
}
