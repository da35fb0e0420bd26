/*
 * Turns 8-bit luma into a colour picture by table lookup. The bands are painted into a 256-entry
 * scale, and the scale drives the per-pixel loop. Both tables are built once, on first use, and
 * stay fixed, so a pixel costs a single array read.
 */
#include "capture/FalseColour.h"

#include "capture/AnalysisBuffers.h"

const QList<FalseColour::Band>& FalseColour::bands() {
    // Percent of the code range in the comments.
    static const QList<Band> table = {
        {0, 5, qRgb(122, 0, 160), "False Colour Black"},        // 0-2 %
        {6, 25, qRgb(0, 70, 255), "False Colour Shadows"},      // 2-10 %
        {110, 125, qRgb(40, 200, 60), "False Colour Mid Grey"}, // 43-49 %
        {158, 184, qRgb(255, 130, 170), "False Colour Skin"},   // 62-72 %
        {230, 249, qRgb(255, 230, 0), "False Colour Bright"},   // 90-98 %
        {250, 255, qRgb(230, 0, 0), "False Colour Clipped"},    // 98-100 %
    };
    return table;
}

const std::array<QRgb, 256>& FalseColour::scale() {
    static const std::array<QRgb, 256> table = [] {
        std::array<QRgb, 256> colours{};
        for (int v = 0; v < 256; ++v)
            colours[size_t(v)] = qRgb(v, v, v);
        // Bands overwrite the grey ramp, so luma outside them stays grey: 125 turns green, 126
        // stays grey. Bounds must lie within 0 to 255, the array's range.
        for (const Band& band : bands())
            for (int v = band.low; v <= band.high; ++v)
                colours[size_t(v)] = band.colour;
        return colours;
    }();
    return table;
}

QImage FalseColour::map(const cv::Mat& luma) {
    if (luma.empty())
        return {};
    thread_local QImage kept;
    QImage& picture =
        AnalysisBuffers::threadImage(kept, QSize(luma.cols, luma.rows), QImage::Format_RGB32);
    const QRgb* colours = scale().data();
    for (int y = 0; y < luma.rows; ++y) {
        // Reading through uchar needs a single-channel 8-bit matrix.
        const uchar* in = luma.ptr<uchar>(y);
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < luma.cols; ++x)
            out[x] = colours[in[x]];
    }
    return picture;
}
