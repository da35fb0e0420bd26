/*
 * Splits a reply into header and image: the header fills the focus data, the rest is decoded, then
 * turned for display. Both image steps can reuse buffers from pools private to the calling thread.
 * Those pools outlive each call until that thread releases them or ends.
 */
#include "frames/LiveViewFrame.h"

#include "frames/AfFrameHeader.h"
#include "frames/FrameBufferPool.h"
#include "frames/FrameImageDecoder.h"
#include "frames/FrameOrientation.h"

namespace {

// Frames come back to back on the same thread: reuse their buffers once the
// caller has let go of them.
struct ThreadPools {
    FrameBufferPool decoded;
    FrameBufferPool oriented;
};

ThreadPools& threadPools() {
    static thread_local ThreadPools pools;
    return pools;
}

} // namespace

LiveViewFrame LiveViewFrame::decode(QByteArrayView body, QSizeF viewSize, bool mirror,
                                    qint64 rotate) {
    LiveViewFrame frame;
    // A body of exactly the header's size is short too: no image byte follows.
    if (body.size() <= AfFrameHeader::kSize)
        return frame;
    const std::optional<AfFrameHeader> header = AfFrameHeader::decode(body);
    frame.focus.appViewSize = FocusModel::appViewSizeFor(viewSize, rotate);
    header->fill(frame.focus);
    ThreadPools& pools = threadPools();
    // The image is read in place, after the header.
    FrameImageDecoder::Result decoded =
        FrameImageDecoder::decode(body.sliced(AfFrameHeader::kSize), &pools.decoded);
    if (decoded.image.isNull()) {
        frame.status = Status::Broken;
        frame.error = std::move(decoded.error);
        return frame;
    }
    // Unmirrored and unrotated, a 32-bit image comes back as it is, so the caller then holds a
    // buffer of the decoded pool.
    frame.image = FrameOrientation::orient(decoded.image, mirror, rotate, &pools.oriented);
    frame.status = frame.image.isNull() ? Status::Broken : Status::Ready;
    return frame;
}

qsizetype LiveViewFrame::keptBytes() {
    const ThreadPools& pools = threadPools();
    return pools.decoded.keptBytes() + pools.oriented.keptBytes();
}

// Reaches only the calling thread's pools; images still held elsewhere keep their pixels through
// QImage's reference count.
void LiveViewFrame::releaseBuffers() {
    ThreadPools& pools = threadPools();
    pools.decoded.clear();
    pools.oriented.clear();
}
