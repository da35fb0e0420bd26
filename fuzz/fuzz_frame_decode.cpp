// Frame bytes as the box may send them, through the image decoder and the
// live-view frame (focus header, decode, display orientation). Byte 0 picks
// the orientation and whether a buffer pool is used; the rest is the frame.
// Every pool is emptied after each input, so what one input leaves behind
// cannot add up over the run; what they keep is checked against their bound
// first.
#include "FuzzRequire.h"
#include "frames/FrameBufferPool.h"
#include "frames/FrameImageDecoder.h"
#include "frames/FrameOrientation.h"
#include "frames/LiveViewFrame.h"

#include <algorithm>
#include <cstdint>

namespace {

bool withinLiveViewBound(const QImage& image) {
    return std::max(image.width(), image.height()) <= FrameImageDecoder::kMaxLongSide;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool mirror = data[0] & 1;
    const qint64 rotate = (data[0] >> 1) & 3;
    const bool pooled = data[0] & 8;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    static FrameBufferPool pool;
    {
        const FrameImageDecoder::Result decoded =
            FrameImageDecoder::decode(bytes, pooled ? &pool : nullptr);
        require(decoded.error.isEmpty() || decoded.image.isNull());
        require(withinLiveViewBound(decoded.image));
        if (!decoded.image.isNull()) {
            const QImage oriented =
                FrameOrientation::orient(decoded.image, mirror, rotate, pooled ? &pool : nullptr);
            require(oriented.size() ==
                    FrameOrientation::orientedSize(decoded.image.size(), rotate));
        }
    }

    {
        const LiveViewFrame frame = LiveViewFrame::decode(bytes, QSizeF(640, 480), mirror, rotate);
        if (frame.status == LiveViewFrame::Status::Ready)
            require(!frame.image.isNull() && withinLiveViewBound(frame.image));
        if (!frame.error.isEmpty())
            require(frame.status == LiveViewFrame::Status::Broken);
    }

    require(pool.keptBytes() <= FrameBufferPool::kMaxKeptBytes);
    require(LiveViewFrame::keptBytes() <= 2 * FrameBufferPool::kMaxKeptBytes);
    pool.clear();
    LiveViewFrame::releaseBuffers();
    return 0;
}
