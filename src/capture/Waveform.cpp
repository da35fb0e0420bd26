/*
 * Counts how often each brightness level occurs in each part of a frame's width and paints the
 * counts as a small graph. count() fills a flat table ordered by section, column and level, and
 * draw() reads it in the same order, turning levels upside down so that bright ones are on top.
 * The two share only the Counts object, whose sections value of 0 means there is nothing to draw.
 * Working buffers are kept per thread, so repeated frames reuse their memory.
 */
#include "capture/Waveform.h"

#include "capture/AnalysisBuffers.h"
#include "capture/Histogram.h"

#include <algorithm>
#include <cmath>

int Waveform::columnFor(int frameColumn, int frameWidth, Mode mode) {
    // Multiplying before dividing keeps the precision: column 960 of 1920 gives 180 for luma and
    // 60 for the parade. The last column, 1919, gives 359, still inside the section. The 64-bit
    // product cannot overflow, and max() avoids a division by zero.
    return int(qint64(frameColumn) * sectionWidth(mode) / std::max(1, frameWidth));
}

Waveform::Counts Waveform::count(const Histogram& frame, Mode mode) {
    Counts result;
    count(frame, mode, result);
    return result;
}

void Waveform::count(const Histogram& frame, Mode mode, Counts& result) {
    const cv::Mat& pixels = frame.pixels();
    result.sections = 0;
    if (pixels.empty())
        return;
    result.sections = mode == Mode::Luma ? 1 : 3;
    result.columns = sectionWidth(mode);
    // Zeroes the table for the new frame. Both modes need 46080 cells (1 × 360 × 128 or 3 × 120 ×
    // 128), so a mode change does not resize it.
    result.cells.assign(size_t(result.sections * result.columns * kLevels), 0u);
    // Each frame column's cell offset, so the inner loop is an add: the
    // column's 128 rows lie together, and a frame row walks the cells in
    // order.
    thread_local std::vector<int> offsets;
    // There is one offset per column of pixels(). The luma loops index it with their own x, so
    // luma() must not be wider.
    offsets.resize(size_t(pixels.cols));
    for (int x = 0; x < pixels.cols; ++x)
        offsets[size_t(x)] = columnFor(x, pixels.cols, mode) * kLevels;
    uint32_t* cells = result.cells.data();
    const int* at = offsets.data();
    if (mode == Mode::Luma) {
        // Two rows at a time into two tables: neighbouring pixels mostly
        // fall in one cell, and alternating tables keeps each increment from
        // waiting on the one before.
        const cv::Mat& luma = frame.luma();
        thread_local std::vector<uint32_t> odd;
        odd.assign(result.cells.size(), 0u);
        uint32_t* other = odd.data();
        int y = 0;
        for (; y + 1 < luma.rows; y += 2) {
            const uchar* in = luma.ptr<uchar>(y);
            const uchar* next = luma.ptr<uchar>(y + 1);
            for (int x = 0; x < luma.cols; ++x) {
                // Halving maps 0..255 to 0..127, so a value never spills into the next column.
                // Luma 201 in drawing column 2 lands in cell 2 × 128 + 100 = 356.
                ++cells[at[x] + (in[x] >> 1)];
                ++other[at[x] + (next[x] >> 1)];
            }
        }
        // A frame with an odd number of rows has one left over after the pairs.
        if (y < luma.rows) {
            const uchar* in = luma.ptr<uchar>(y);
            for (int x = 0; x < luma.cols; ++x)
                ++cells[at[x] + (in[x] >> 1)];
        }
        for (size_t i = 0; i < result.cells.size(); ++i)
            cells[i] += other[i];
    } else {
        const int r = frame.redOffset(), g = frame.greenOffset(), b = frame.blueOffset();
        // A parade section is 120 × 128 = 15360 cells, so green starts at cell 15360 and blue at
        // 30720.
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
}

QImage Waveform::draw(const Counts& counts, int frameHeight) {
    if (counts.sections == 0)
        return {};
    thread_local QImage kept;
    QImage& drawing = AnalysisBuffers::threadImage(kept, QSize(kWidth, kLevels),
                                                   QImage::Format_ARGB32_Premultiplied);
    drawing.fill(kBackground);
    // These levels fall on drawing rows 127, 63 and 0.
    for (const int level : {0, 128, 255}) {
        auto* row = reinterpret_cast<QRgb*>(drawing.scanLine(rowFor(level)));
        std::fill(row, row + kWidth, kLine);
    }
    // A cell holding a quarter of a frame column's pixels shows at full
    // brightness, one pixel still at 30 %: a table over the counts up to full.
    const int full = std::max(1, frameHeight / 4);
    static const QRgb tints[4] = {qRgb(255, 255, 255), qRgb(255, 60, 60), qRgb(60, 255, 60),
                                  qRgb(80, 120, 255)};
    thread_local std::vector<QRgb> shade;
    uchar* bits = drawing.bits();
    const qsizetype stride = drawing.bytesPerLine();
    for (int s = 0; s < counts.sections; ++s) {
        const QRgb tint = tints[counts.sections == 1 ? 0 : s + 1];
        shade.resize(size_t(full) + 1);
        for (int n = 1; n <= full; ++n) {
            // The square root lifts small counts: with full at 270, 30 pixels give 0.3 + 0.7 / 3,
            // about 53 %, where a linear scale would give 38 %.
            const double v = 0.3 + 0.7 * std::sqrt(double(n) / full);
            shade[size_t(n)] =
                qRgb(int(qRed(tint) * v), int(qGreen(tint) * v), int(qBlue(tint) * v));
        }
        const uint32_t* cells = counts.cells.data() + size_t(s) * counts.columns * kLevels;
        for (int c = 0; c < counts.columns; ++c, cells += kLevels) {
            const int x = s * counts.columns + c;
            for (int level = 0; level < kLevels; ++level) {
                const uint32_t n = cells[level];
                if (n == 0)
                    continue;
                // Flips the level as rowFor() does: level row 127 goes to the top line.
                auto* row = reinterpret_cast<QRgb*>(bits + (kLevels - 1 - level) * stride);
                // Several frame columns can share a drawing column, so a count may exceed full and
                // is capped to stay inside the table.
                row[x] = shade[std::min<size_t>(n, size_t(full))];
            }
        }
    }
    return drawing;
}

QImage Waveform::draw(const Histogram& frame, Mode mode) {
    thread_local Counts counts;
    count(frame, mode, counts);
    return draw(counts, frame.pixels().rows);
}
