#include "capture/Histogram.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {
const cv::Scalar kChannelColours[4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

// An RGBA matrix as a picture of its own (the matrix may go away).
QImage toImage(const cv::Mat& rgba) {
    return QImage(rgba.data, rgba.cols, rgba.rows, static_cast<qsizetype>(rgba.step),
                  QImage::Format_RGBA8888)
        .copy();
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
    for (cv::Mat& drawing : drawings)
        drawing = cv::Mat(kHistHeight, kHistWidth, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    if (!m_pixels.empty()) {
        const Counts all = counts();
        for (int channel = 0; channel < 4; ++channel)
            drawChannel(all.bins[channel], drawings[channel], kChannelColours[channel]);
        // The combination in the same order, so that luma ends on top.
        for (int channel = 0; channel < 4; ++channel)
            drawChannel(all.bins[channel], drawings[4], kChannelColours[channel]);
    }
    for (int i = 0; i < 5; ++i)
        m_hist[i] = toImage(drawings[i]);
}

const cv::Mat& Histogram::luma() const {
    if (m_luma.empty() && !m_pixels.empty()) {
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
    for (int y = 0; y < m_pixels.rows; ++y) {
        const uchar* pixel = m_pixels.ptr<uchar>(y);
        const uchar* lumaRow = grey.ptr<uchar>(y);
        for (int x = 0; x < m_pixels.cols; ++x, pixel += 4) {
            ++tally[0][pixel[m_red]];
            ++tally[1][pixel[m_green]];
            ++tally[2][pixel[m_blue]];
            ++tally[3][lumaRow[x]];
        }
    }
    for (int channel = 0; channel < 4; ++channel)
        for (int value = 0; value < kBins; ++value)
            result.bins[channel][value] = static_cast<float>(tally[channel][value]);
    return result;
}

void Histogram::drawChannel(const std::array<float, kBins>& counts, cv::Mat& drawing,
                            const cv::Scalar& colour) {
    const int rows = drawing.rows;
    cv::Mat normalised;
    cv::normalize(cv::Mat(1, kBins, CV_32F, const_cast<float*>(counts.data())), normalised, 0, rows,
                  cv::NORM_MINMAX);
    const int binWidth = static_cast<int>(std::lround(static_cast<double>(drawing.cols) / kBins));
    const auto height = [&](int i) { return cvRound(normalised.at<float>(0, i)); };
    for (int i = 1; i < kBins; ++i) {
        const cv::Point bar[4] = {{binWidth * (i - 1), rows},
                                  {binWidth * (i - 1), rows - height(i - 1)},
                                  {binWidth * i, rows - height(i)},
                                  {binWidth * i, rows}};
        cv::fillConvexPoly(drawing, bar, 4, colour, cv::LINE_8, 0);
    }
}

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

QImage Histogram::peakingFocusImage(int peakingLevel, int peakingColor) const {
    if (m_pixels.empty())
        return {};
    cv::Mat overlay(m_pixels.size(), CV_8UC4, cv::Scalar(0, 0, 0, 0));
    if (m_pixels.rows > 2 * kPeakingBorder && m_pixels.cols > 2 * kPeakingBorder) {
        cv::Mat edges;
        cv::Sobel(luma(), edges, CV_8U, 1, 1, 3, 1, 0, cv::BORDER_DEFAULT);
        cv::Mat marked = edges >= peakingThreshold(peakingLevel);
        // The border is never marked.
        const cv::Rect inner(kPeakingBorder, kPeakingBorder, m_pixels.cols - 2 * kPeakingBorder,
                             m_pixels.rows - 2 * kPeakingBorder);
        cv::Mat mask = cv::Mat::zeros(marked.size(), CV_8U);
        marked(inner).copyTo(mask(inner));
        cv::Scalar colour(0, 0, 0, 255);
        if (peakingColor >= 0 && peakingColor <= 2)
            colour[peakingColor] = 255;
        overlay.setTo(colour, mask);
    }
    return toImage(overlay);
}

QImage Histogram::clippingImage() const {
    if (m_pixels.empty())
        return {};
    cv::Mat overlay(m_pixels.size(), CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // Diagonal stripes, 4 pixels wide, alternating magenta and transparent:
    // a highlight warning's colour that none of the peaking colours (red,
    // green, blue) takes, so the two aids can be told apart.
    constexpr int kStripe = 4;
    for (int y = 0; y < m_pixels.rows; ++y) {
        const uchar* pixel = m_pixels.ptr<uchar>(y);
        uchar* out = overlay.ptr<uchar>(y);
        for (int x = 0; x < m_pixels.cols; ++x, pixel += 4, out += 4) {
            const bool clipped =
                pixel[m_red] == 255 || pixel[m_green] == 255 || pixel[m_blue] == 255;
            if (clipped && ((x + y) / kStripe) % 2 == 0) {
                out[0] = 255;
                out[1] = 0;
                out[2] = 255;
                out[3] = 255;
            }
        }
    }
    return toImage(overlay);
}
