// Live-view frame headers, the orientation of frames, and Canon movie frames
// through the YCbCr converter, as anything posing as the box may send them.
#include "frames/AfFrameHeader.h"
#include "frames/FocusModel.h"
#include "frames/FrameOrientation.h"
#include "frames/YCbCr2rgb.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void checkHeader(QByteArrayView bytes) {
    const std::optional<AfFrameHeader> header = AfFrameHeader::decode(bytes);
    if (header.has_value() != (bytes.size() >= AfFrameHeader::kSize))
        std::abort();
    if (!header)
        return;
    FocusModel model;
    model.appViewSize = FocusModel::appViewSizeFor(QSizeF(800, 600), header->focusStatus);
    header->fill(model);
    (void)model.appBlockSize();
    (void)model.appConvertPos();
    if (model.orgViewSize.width() != header->viewWidth)
        std::abort();
}

void checkOrientation(QByteArrayView bytes) {
    if (bytes.size() < 3)
        return;
    const int width = 1 + quint8(bytes[0]) % 16;
    const int height = 1 + quint8(bytes[1]) % 16;
    const bool mirror = quint8(bytes[2]) & 1;
    const qint64 rotate = qint8(bytes[2]) >> 1;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    const QImage out = FrameOrientation::orient(image, mirror, rotate);
    if (out.size() != FrameOrientation::orientedSize(image.size(), rotate))
        std::abort();
}

void checkConversion(YCbCr2rgb& converter, QByteArrayView bytes) {
    const std::optional<QByteArray> out = converter.liveViewWithVideoImage(bytes);
    if (!out)
        return;
    const bool jpeg = bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8;
    if (jpeg) {
        if (*out != bytes)
            std::abort();
        return;
    }
    if (out->size() < YCbCr2rgb::kHeaderSize ||
        out->size() > YCbCr2rgb::kHeaderSize + YCbCr2rgb::kBufferSize || !out->startsWith("BM"))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkHeader(bytes);
    checkOrientation(bytes);
    // A fresh converter with this frame first and its second half as a later
    // frame, and the process-wide one that keeps the first header it saw.
    YCbCr2rgb fresh;
    checkConversion(fresh, bytes);
    checkConversion(fresh, bytes.sliced(bytes.size() / 2));
    checkConversion(YCbCr2rgb::sharedInstance(), bytes);
    return 0;
}
