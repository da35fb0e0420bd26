#include "capture/ZebraStripes.h"

#include "capture/AnalysisBuffers.h"

#include <algorithm>
#include <array>
#include <vector>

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
        if (s < 0) {
            for (int x = 0; x < cols; ++x)
                out[x] = in[x] >= h ? highRow[x] : 0u;
            continue;
        }
        const uint32_t* lowRow = low.data() + (kPeriod - (y + shift) % kPeriod) % kPeriod;
        const auto sh = uchar(s);
        for (int x = 0; x < cols; ++x)
            out[x] = in[x] >= h ? highRow[x] : (in[x] <= sh ? lowRow[x] : 0u);
    }
    return overlay;
}
