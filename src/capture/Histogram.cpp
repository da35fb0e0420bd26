#include "capture/Histogram.h"

#include "capture/AnalysisBuffers.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {
// In RGBA order and indexed like the counts: red, green, blue, then luma in white.
const cv::Scalar kChannelColours[4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

// A matrix over a picture's own pixels, so that OpenCV draws straight into it.
cv::Mat wrap(QImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(),
                   static_cast<size_t>(image.bytesPerLine()));
}

using AnalysisBuffers::threadImage;
using AnalysisBuffers::threadMat;

// RGBA bytes as one 32-bit value, in memory order.
uint32_t pixelValue(const uchar (&rgba)[4]) {
    uint32_t value;
    std::memcpy(&value, rgba, sizeof value);
    return value;
}

bool isThirtyTwoBitXrgb(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}
} // namespace

Histogram::Histogram(const QImage& image, bool drawHistograms)
    : m_original(image) {
    const QImage::Format format = m_original.format();
    if (isThirtyTwoBitXrgb(format)) {
        // 0xAARRGGBB in native order: B, G, R, A in memory on little-endian.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        m_red = 2, m_green = 1, m_blue = 0;
#else
        m_red = 1, m_green = 2, m_blue = 3;
#endif
    } else if (format != QImage::Format_RGBX8888 && format != QImage::Format_RGBA8888 &&
               format != QImage::Format_RGBA8888_Premultiplied) {
        m_original = m_original.convertToFormat(QImage::Format_RGBX8888);
    }
    if (!m_original.isNull()) {
        // constBits() keeps the image shared: no copy of the frame.
        m_pixels = cv::Mat(m_original.height(), m_original.width(), CV_8UC4,
                           const_cast<uchar*>(m_original.constBits()),
                           static_cast<size_t>(m_original.bytesPerLine()));
    }
    if (!drawHistograms)
        return;

    cv::Mat drawings[5];
    for (int i = 0; i < 5; ++i) {
        m_hist[i] = QImage(kHistWidth, kHistHeight, QImage::Format_RGBA8888);
        m_hist[i].fill(Qt::transparent);
        drawings[i] = wrap(m_hist[i]);
    }
    if (!m_pixels.empty()) {
        const Counts all = counts();
        for (int channel = 0; channel < 4; ++channel)
            drawChannel(all.bins[channel], drawings[channel], kChannelColours[channel]);
        // The combination in the same order, so that luma ends on top: each
        // pixel takes the last strip that covers it, as drawing the four
        // over each other would (the fills are opaque and not blended).
        for (int y = 0; y < kHistHeight; ++y) {
            const uint32_t* strips[4];
            for (int channel = 0; channel < 4; ++channel)
                strips[channel] =
                    reinterpret_cast<const uint32_t*>(m_hist[channel].constScanLine(y));
            auto* out = reinterpret_cast<uint32_t*>(m_hist[4].scanLine(y));
            for (int x = 0; x < kHistWidth; ++x) {
                uint32_t pixel = 0;
                for (int channel = 0; channel < 4; ++channel)
                    if (strips[channel][x] != 0)
                        pixel = strips[channel][x];
                out[x] = pixel;
            }
        }
    }
}

const cv::Mat& Histogram::luma() const {
    if (m_luma.empty() && !m_pixels.empty()) {
        thread_local cv::Mat kept;
        m_luma = threadMat(kept);
        // OpenCV's grey conversion (0.299 R + 0.587 G + 0.114 B, fixed point).
        const bool bgr = m_red == 2 && m_blue == 0;
        if (bgr || (m_red == 0 && m_blue == 2)) {
            cv::cvtColor(m_pixels, m_luma, bgr ? cv::COLOR_BGRA2GRAY : cv::COLOR_RGBA2GRAY);
        } else {
            // Big-endian 0xAARRGGBB: reorder to RGBA first.
            cv::Mat rgba;
            const int fromTo[] = {m_red, 0, m_green, 1, m_blue, 2, 0, 3};
            rgba.create(m_pixels.size(), CV_8UC4);
            cv::mixChannels(&m_pixels, 1, &rgba, 1, fromTo, 4);
            cv::cvtColor(rgba, m_luma, cv::COLOR_RGBA2GRAY);
        }
    }
    return m_luma;
}

Histogram::Counts Histogram::counts() const {
    Counts result;
    if (m_pixels.empty())
        return result;
    const cv::Mat& grey = luma();
    // Integer counts over all 256 values; 255 is dropped afterwards.
    std::array<std::array<uint32_t, 256>, 4> tally{};
    // The byte order fixed at compile time for the usual layouts: indexing
    // through the members would cost the loop a third of its speed.
    const auto count = [&](auto red, auto green, auto blue) {
        for (int y = 0; y < m_pixels.rows; ++y) {
            const uchar* pixel = m_pixels.ptr<uchar>(y);
            const uchar* lumaRow = grey.ptr<uchar>(y);
            for (int x = 0; x < m_pixels.cols; ++x, pixel += 4) {
                ++tally[0][pixel[red]];
                ++tally[1][pixel[green]];
                ++tally[2][pixel[blue]];
                ++tally[3][lumaRow[x]];
            }
        }
    };
    using C = std::integral_constant<int, 0>;
    using One = std::integral_constant<int, 1>;
    using Two = std::integral_constant<int, 2>;
    if (m_red == 2 && m_green == 1 && m_blue == 0)
        count(Two{}, One{}, C{});
    else if (m_red == 0 && m_green == 1 && m_blue == 2)
        count(C{}, One{}, Two{});
    else
        count(m_red, m_green, m_blue);
    for (int channel = 0; channel < 4; ++channel)
        for (int value = 0; value < kBins; ++value)
            result.bins[channel][value] = static_cast<float>(tally[channel][value]);
    return result;
}

void Histogram::drawChannel(const std::array<float, kBins>& counts, cv::Mat& drawing,
                            const cv::Scalar& colour) {
    const int rows = drawing.rows;
    cv::Mat normalised;
    // Stretches the channel's own range to the full height: with counts from 100 to 500 and 200
    // rows, 300 becomes 100. Heights therefore show the shape of one channel and cannot be
    // compared between channels.
    cv::normalize(cv::Mat(1, kBins, CV_32F, const_cast<float*>(counts.data())), normalised, 0, rows,
                  cv::NORM_MINMAX);
    const int binWidth = static_cast<int>(std::lround(static_cast<double>(drawing.cols) / kBins));
    const auto height = [&](int i) { return cvRound(normalised.at<float>(0, i)); };
    for (int i = 1; i < kBins; ++i) {
        // Each step fills the shape between two neighbouring bins, which is why the loop starts at
        // 1. Rows count downwards, so heights are taken off the bottom edge.
        const cv::Point bar[4] = {{binWidth * (i - 1), rows},
                                  {binWidth * (i - 1), rows - height(i - 1)},
                                  {binWidth * i, rows - height(i)},
                                  {binWidth * i, rows}};
        cv::fillConvexPoly(drawing, bar, 4, colour, cv::LINE_8, 0);
    }
}

// A lower threshold marks more edges, so level 0 is the most sensitive; levels other than 0 and 1
// get 30.
int Histogram::peakingThreshold(int peakingLevel) {
    switch (peakingLevel) {
    case 0:
        return 10;
    case 1:
        return 20;
    default:
        return 30;
    }
}

const cv::Mat& Histogram::peakingMask(int peakingLevel) const {
    thread_local cv::Mat kept, edges;
    cv::Mat& mask = threadMat(kept);
    if (m_pixels.empty()) {
        mask.release();
        return mask;
    }
    const int rows = m_pixels.rows, cols = m_pixels.cols;
    constexpr int b = kPeakingBorder;
    if (rows <= 2 * b || cols <= 2 * b) {
        mask = cv::Mat::zeros(rows, cols, CV_8U);
        return mask;
    }
    cv::Sobel(luma(), edges, CV_8U, 1, 1, 3, 1, 0, cv::BORDER_DEFAULT);
    // At or above the threshold: above one less, the edges being integers.
    cv::threshold(edges, mask, peakingThreshold(peakingLevel) - 1, 255, cv::THRESH_BINARY);
    mask.rowRange(0, b).setTo(0);
    mask.rowRange(rows - b, rows).setTo(0);
    mask.colRange(0, b).setTo(0);
    mask.colRange(cols - b, cols).setTo(0);
    return mask;
}

uint32_t Histogram::peakingColour(int peakingColor) {
    uchar colourBytes[4] = {0, 0, 0, 255};
    if (peakingColor >= 0 && peakingColor <= 2)
        colourBytes[peakingColor] = 255;
    return pixelValue(colourBytes);
}

void Histogram::colourMask(const cv::Mat& mask, uint32_t colour, QImage& target) {
    // Every byte of the pixel takes the mask's value, then only the colour's
    // own bytes are kept: 0 and 255 give transparent black and the colour,
    // values between (a scaled mask) the colour premultiplied by them.
    for (int y = 0; y < mask.rows; ++y) {
        const uchar* in = mask.ptr<uchar>(y);
        auto* out = reinterpret_cast<uint32_t*>(target.scanLine(y));
        for (int x = 0; x < mask.cols; ++x)
            out[x] = (uint32_t(in[x]) * 0x01010101u) & colour;
    }
}

QImage Histogram::peakingFocusImage(int peakingLevel, int peakingColor) const {
    if (m_pixels.empty())
        return {};
    thread_local QImage keptOverlay;
    QImage& overlay = threadImage(keptOverlay, QSize(m_pixels.cols, m_pixels.rows));
    colourMask(peakingMask(peakingLevel), peakingColour(peakingColor), overlay);
    return overlay;
}

const cv::Mat& Histogram::clippingMask() const {
    thread_local cv::Mat kept;
    cv::Mat& mask = threadMat(kept);
    if (m_pixels.empty()) {
        mask.release();
        return mask;
    }
    mask.create(m_pixels.rows, m_pixels.cols, CV_8U);
    // Diagonal stripes, 4 pixels wide, over the pixels at 255 in any channel.
    constexpr int kStripe = 4;
    for (int y = 0; y < m_pixels.rows; ++y) {
        const uchar* pixel = m_pixels.ptr<uchar>(y);
        uchar* out = mask.ptr<uchar>(y);
        for (int x = 0; x < m_pixels.cols; ++x, pixel += 4) {
            const bool clipped =
                pixel[m_red] == 255 || pixel[m_green] == 255 || pixel[m_blue] == 255;
            out[x] = clipped && ((x + y) / kStripe) % 2 == 0 ? 255 : 0;
        }
    }
    return mask;
}

uint32_t Histogram::clippingColour() {
    // Magenta: a highlight warning's colour that none of the peaking colours
    // (red, green, blue) takes, so the two aids can be told apart.
    return pixelValue({255, 0, 255, 255});
}

QImage Histogram::clippingImage() const {
    if (m_pixels.empty())
        return {};
    thread_local QImage keptOverlay;
    QImage& overlay = threadImage(keptOverlay, QSize(m_pixels.cols, m_pixels.rows));
    colourMask(clippingMask(), clippingColour(), overlay);
    return overlay;
}
