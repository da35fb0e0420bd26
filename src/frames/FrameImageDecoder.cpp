#include "frames/FrameImageDecoder.h"

#include "frames/FrameBufferPool.h"

#include <turbojpeg.h>

namespace {

// Larger frames than any camera sends are refused before allocating.
constexpr qint64 kMaxPixels = qint64(8192) * 8192;

// One decompressor per thread: creating one per frame costs more than the
// header read.
class Decompressor {
public:
    Decompressor()
        : m_handle(tjInitDecompress()) {}
    ~Decompressor() {
        if (m_handle)
            tjDestroy(m_handle);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    tjhandle handle() const { return m_handle; }

private:
    tjhandle m_handle;
};

bool isJpeg(QByteArrayView bytes) {
    return bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8;
}

QImage decodeJpeg(QByteArrayView bytes, FrameBufferPool* pool) {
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
    if (tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colorspace) != 0)
        return {};
    if (width <= 0 || height <= 0 || qint64(width) * height > kMaxPixels)
        return {};
    QImage fresh;
    QImage& image = pool ? pool->acquire(QSize(width, height), QImage::Format_RGB32)
                         : (fresh = QImage(width, height, QImage::Format_RGB32));
    if (image.isNull())
        return {};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    constexpr int kPixelFormat = TJPF_BGRX;
#else
    constexpr int kPixelFormat = TJPF_XRGB;
#endif
    // A damaged stream still decodes the part that arrived, as other
    // viewers show it; only a stream that decodes nothing fails.
    if (tjDecompress2(handle, data, size, image.bits(), width, int(image.bytesPerLine()), height,
                      kPixelFormat, 0) != 0 &&
        tjGetErrorCode(handle) != TJERR_WARNING)
        return {};
    return image;
}

} // namespace

QImage FrameImageDecoder::decode(QByteArrayView bytes, FrameBufferPool* pool) {
    if (bytes.isEmpty())
        return {};
    if (isJpeg(bytes)) {
        QImage image = decodeJpeg(bytes, pool);
        if (!image.isNull())
            return image;
    }
    // CMYK JPEG and other formats.
    return QImage::fromData(bytes);
}
