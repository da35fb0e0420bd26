#include "frames/FrameImageDecoder.h"

#include "frames/FrameBufferPool.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <turbojpeg.h>

namespace {

// Qt's readers refuse to allocate more than this (in MiB) for formats whose
// header gives no size before decoding: a 32-bit frame at the bound fits.
constexpr int kReaderAllocationLimitMb =
    int((FrameBufferPool::kMaxImageBytes + (1 << 20) - 1) >> 20);

// Why a frame that declares `width` x `height` is refused; empty when it is
// taken.
QString sizeRefusal(int width, int height) {
    if (std::max(width, height) <= FrameImageDecoder::kMaxLongSide)
        return {};
    return QStringLiteral("The frame declares %1 × %2 pixels, more than a live-view frame "
                          "has (%3 on its long side); it is not decoded.")
        .arg(width)
        .arg(height)
        .arg(FrameImageDecoder::kMaxLongSide);
}

// One decompressor per thread: creating one per frame costs more than the
// header read.
class Decompressor {
public:
    Decompressor()
        : m_handle(tjInitDecompress()) {}
    ~Decompressor() { destroy(); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    tjhandle handle() const { return m_handle; }
    // After a fatal error the handle is left mid-stream and fails every later
    // frame, so it is made anew.
    void renew() {
        destroy();
        m_handle = tjInitDecompress();
    }

private:
    void destroy() {
        if (m_handle)
            tjDestroy(m_handle);
        m_handle = nullptr;
    }

    tjhandle m_handle;
};

bool isJpeg(QByteArrayView bytes) {
    return bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8;
}

// A null image without error when libjpeg-turbo cannot read the frame, so
// that Qt's reader gets its turn (CMYK JPEG).
FrameImageDecoder::Result decodeJpeg(QByteArrayView bytes, FrameBufferPool* pool) {
    static thread_local Decompressor decompressor;
    tjhandle handle = decompressor.handle();
    if (!handle)
        return {};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colorspace) != 0 ||
        width <= 0 || height <= 0) {
        decompressor.renew();
        return {};
    }
    if (QString refusal = sizeRefusal(width, height); !refusal.isEmpty())
        return {QImage(), std::move(refusal)};
    QImage image = pool ? pool->take(QSize(width, height), QImage::Format_RGB32)
                        : QImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    constexpr int kPixelFormat = TJPF_BGRX;
#else
    constexpr int kPixelFormat = TJPF_XRGB;
#endif
    // A damaged stream still decodes the part that arrived, as other
    // viewers show it; only a stream that decodes nothing fails.
    const bool decoded = tjDecompress2(handle, data, size, image.bits(), width,
                                       int(image.bytesPerLine()), height, kPixelFormat, 0) == 0 ||
                         tjGetErrorCode(handle) == TJERR_WARNING;
    if (!decoded)
        decompressor.renew();
    // The buffer is worth keeping even when this frame did not fill it.
    if (pool)
        pool->keep(image);
    if (!decoded)
        return {};
    return {std::move(image), {}};
}

FrameImageDecoder::Result decodeWithQt(QByteArrayView bytes) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kReaderAllocationLimitMb);
    if (const QSize declared = reader.size(); declared.isValid())
        if (QString refusal = sizeRefusal(declared.width(), declared.height()); !refusal.isEmpty())
            return {QImage(), std::move(refusal)};
    QImage image;
    if (!reader.read(&image))
        return {};
    // A format whose header gives no size is bounded by the allocation limit
    // while decoding, and by the same rule afterwards.
    if (QString refusal = sizeRefusal(image.width(), image.height()); !refusal.isEmpty())
        return {QImage(), std::move(refusal)};
    return {std::move(image), {}};
}

} // namespace

FrameImageDecoder::Result FrameImageDecoder::decode(QByteArrayView bytes, FrameBufferPool* pool) {
    if (bytes.isEmpty())
        return {};
    if (isJpeg(bytes)) {
        Result result = decodeJpeg(bytes, pool);
        if (!result.image.isNull() || !result.error.isEmpty())
            return result;
    }
    // CMYK JPEG and other formats.
    return decodeWithQt(bytes);
}
