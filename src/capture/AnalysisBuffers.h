#pragma once

#include <QImage>

#include <opencv2/core.hpp>

// Live view analyses one frame after another on one thread: each thread keeps
// its working buffers and result pictures across frames instead of allocating
// megabytes per frame. A buffer still shared with an earlier result (a caller
// kept it) is let go and made afresh, so nothing handed out is written again.
namespace AnalysisBuffers {

inline cv::Mat& threadMat(cv::Mat& kept) {
    if (kept.u && kept.u->refcount > 1)
        kept.release();
    return kept;
}

inline QImage& threadImage(QImage& kept, const QSize& size,
                           QImage::Format format = QImage::Format_RGBA8888) {
    if (kept.size() != size || kept.format() != format || !kept.isDetached())
        kept = QImage(size, format);
    return kept;
}

// A matrix over a picture's own pixels (32 bits each), read-only use.
inline cv::Mat wrapConst(const QImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   static_cast<size_t>(image.bytesPerLine()));
}

} // namespace AnalysisBuffers
