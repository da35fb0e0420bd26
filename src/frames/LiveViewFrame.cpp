#include "frames/LiveViewFrame.h"

#include "frames/AfFrameHeader.h"
#include "frames/FrameBufferPool.h"
#include "frames/FrameImageDecoder.h"
#include "frames/FrameOrientation.h"

LiveViewFrame LiveViewFrame::decode(QByteArrayView body, QSizeF viewSize, bool mirror,
                                    qint64 rotate) {
    LiveViewFrame frame;
    if (body.size() <= AfFrameHeader::kSize)
        return frame;
    const std::optional<AfFrameHeader> header = AfFrameHeader::decode(body);
    frame.focus.appViewSize = FocusModel::appViewSizeFor(viewSize, rotate);
    header->fill(frame.focus);
    // Frames come back to back on the same thread: reuse their buffers once
    // the caller has let go of them.
    static thread_local FrameBufferPool decoded;
    static thread_local FrameBufferPool oriented;
    // The image is read in place, after the header.
    const QImage image = FrameImageDecoder::decode(body.sliced(AfFrameHeader::kSize), &decoded);
    if (image.isNull()) {
        frame.status = Status::Broken;
        return frame;
    }
    frame.image = FrameOrientation::orient(image, mirror, rotate, &oriented);
    frame.status = frame.image.isNull() ? Status::Broken : Status::Ready;
    return frame;
}
