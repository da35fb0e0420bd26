// Frame bytes as the box may send them, through the image decoder and the
// live-view frame (focus header, decode, display orientation). Byte 0 picks
// the orientation and whether a buffer pool is used; the rest is the frame.
#include "FuzzRequire.h"
#include "frames/FrameBufferPool.h"
#include "frames/FrameImageDecoder.h"
#include "frames/FrameOrientation.h"
#include "frames/LiveViewFrame.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool mirror = data[0] & 1;
    const qint64 rotate = (data[0] >> 1) & 3;
    const bool pooled = data[0] & 8;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    static FrameBufferPool pool;
    const QImage image = FrameImageDecoder::decode(bytes, pooled ? &pool : nullptr);
    if (!image.isNull()) {
        const QImage oriented =
            FrameOrientation::orient(image, mirror, rotate, pooled ? &pool : nullptr);
        require(oriented.size() == FrameOrientation::orientedSize(image.size(), rotate));
    }

    const LiveViewFrame frame = LiveViewFrame::decode(bytes, QSizeF(640, 480), mirror, rotate);
    if (frame.status == LiveViewFrame::Status::Ready)
        require(!frame.image.isNull());
    return 0;
}
