#include "capture/Waveform.h"

#include "capture/AnalysisBuffers.h"
#include "capture/Histogram.h"

#include <algorithm>
#include <cmath>

int Waveform::columnFor(int frameColumn, int frameWidth, Mode mode) {
    return int(qint64(frameColumn) * sectionWidth(mode) / std::max(1, frameWidth));
}

Waveform::Counts Waveform::count(const Histogram& frame, Mode mode) {
    Counts result;
    const cv::Mat& pixels = frame.pixels();
    if (pixels.empty())
        return result;
    result.sections = mode == Mode::Luma ? 1 : 3;
    result.columns = sectionWidth(mode);
    result.cells.assign(size_t(result.sections * result.columns * kLevels), 0u);
    // Each frame column's cell offset, so the inner loop is an add: the
    // column's 128 rows lie together, and a frame row walks the cells in
    // order.
    thread_local std::vector<int> offsets;
    offsets.resize(size_t(pixels.cols));
    for (int x = 0; x < pixels.cols; ++x)
        offsets[size_t(x)] = columnFor(x, pixels.cols, mode) * kLevels;
    uint32_t* cells = result.cells.data();
    const int* at = offsets.data();
    if (mode == Mode::Luma) {
        const cv::Mat& luma = frame.luma();
        for (int y = 0; y < luma.rows; ++y) {
            const uchar* in = luma.ptr<uchar>(y);
            for (int x = 0; x < luma.cols; ++x)
                ++cells[at[x] + (in[x] >> 1)];
        }
    } else {
        const int r = frame.redOffset(), g = frame.greenOffset(), b = frame.blueOffset();
        const int section = result.columns * kLevels;
        uint32_t* red = cells;
        uint32_t* green = cells + section;
        uint32_t* blue = cells + 2 * section;
        for (int y = 0; y < pixels.rows; ++y) {
            const uchar* in = pixels.ptr<uchar>(y);
            for (int x = 0; x < pixels.cols; ++x, in += 4) {
                ++red[at[x] + (in[r] >> 1)];
                ++green[at[x] + (in[g] >> 1)];
                ++blue[at[x] + (in[b] >> 1)];
            }
        }
    }
    return result;
}

QImage Waveform::draw(const Counts& counts, int frameHeight) {
    if (counts.sections == 0)
        return {};
    thread_local QImage kept;
    QImage& drawing = AnalysisBuffers::threadImage(kept, QSize(kWidth, kLevels),
                                                   QImage::Format_ARGB32_Premultiplied);
    drawing.fill(kBackground);
    for (const int level : {0, 128, 255}) {
        auto* row = reinterpret_cast<QRgb*>(drawing.scanLine(rowFor(level)));
        std::fill(row, row + kWidth, kLine);
    }
    // A cell as full as a flat column (every pixel of the column's frame
    // columns at one level) shows at full brightness; one pixel still shows.
    const double full = std::max(1.0, double(frameHeight) * 0.25);
    static const QRgb tints[4] = {qRgb(255, 255, 255), qRgb(255, 60, 60), qRgb(60, 255, 60),
                                  qRgb(80, 120, 255)};
    for (int s = 0; s < counts.sections; ++s) {
        const QRgb tint = tints[counts.sections == 1 ? 0 : s + 1];
        for (int c = 0; c < counts.columns; ++c) {
            const int x = s * counts.columns + c;
            for (int level = 0; level < kLevels; ++level) {
                const uint32_t n = counts.at(s, c, level);
                if (n == 0)
                    continue;
                const double v = 0.3 + 0.7 * std::min(1.0, std::sqrt(double(n) / full));
                auto* row = reinterpret_cast<QRgb*>(drawing.scanLine(kLevels - 1 - level));
                row[x] = qRgb(int(qRed(tint) * v), int(qGreen(tint) * v), int(qBlue(tint) * v));
            }
        }
    }
    return drawing;
}

QImage Waveform::draw(const Histogram& frame, Mode mode) {
    return draw(count(frame, mode), frame.pixels().rows);
}
