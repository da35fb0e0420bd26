#pragma once

#include <QImage>

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>

// The live-view and review aids computed from one picture: four brightness
// histograms (red, green, blue, luma) drawn into 256 × 50 strips plus their
// combination, and the focus-peaking overlay. Every result is a picture with
// an alpha channel (RGBA, not premultiplied). Widget-free and thread-agnostic:
// the analysis pass builds one off the GUI thread from a QImage it was handed.
class Histogram {
public:
    static constexpr int kHistWidth = 256;
    static constexpr int kHistHeight = 50;
    // 255 uniform bins over [0, 255): a value of 255 is not counted.
    static constexpr int kBins = 255;
    // The peaking overlay never marks this many pixels at each edge.
    static constexpr int kPeakingBorder = 5;

    struct Counts {
        // counts[channel][value] for red, green, blue and luma, over 0..254.
        std::array<std::array<float, kBins>, 4> bins{};
    };

    // Wraps the picture's pixels (no copy for 32-bit formats) and, when asked,
    // draws the five histograms. Without `drawHistograms` only the peaking and
    // clipping overlays can be read: the pass computes only what an aid needs.
    explicit Histogram(const QImage& image, bool drawHistograms = true);

    const QImage& originalImage() const { return m_original; }
    QImage histRedImage() const { return m_hist[0]; }
    QImage histGreenImage() const { return m_hist[1]; }
    QImage histBlueImage() const { return m_hist[2]; }
    QImage histWhiteImage() const { return m_hist[3]; }
    // Red, green, blue and luma painted over each other, luma on top.
    QImage histImage() const { return m_hist[4]; }

    // Sharp edges of the picture in solid colour: Sobel (dx = dy = 1) of the
    // luma at or above the level's threshold. `peakingColor` 0 red, 1 green,
    // 2 blue; any other value marks in opaque black.
    QImage peakingFocusImage(int peakingLevel, int peakingColor) const;
    static int peakingThreshold(int peakingLevel);
    // The same marks as 255 on 0, one byte a pixel (valid until the next
    // call on this thread), and their colour as an RGBA pixel in memory order.
    const cv::Mat& peakingMask(int peakingLevel) const;
    static uint32_t peakingColour(int peakingColor);

    // Pixels at 255 in any channel as diagonal stripes (transparent elsewhere):
    // the histograms leave 255 out, so a clipped sky is invisible in them.
    QImage clippingImage() const;
    const cv::Mat& clippingMask() const;
    static uint32_t clippingColour();

    // A mask (0..255 a pixel) as pixels of `colour` (32 bits in memory order)
    // premultiplied by it, into `target` of the mask's size.
    static void colourMask(const cv::Mat& mask, uint32_t colour, QImage& target);

    // The four channels counted in one pass over the pixels; the same numbers
    // as OpenCV's calcHist per channel.
    Counts counts() const;

    // Draws one channel's counts into a 50 × 256 RGBA strip in `colour`.
    static void drawChannel(const std::array<float, kBins>& counts, cv::Mat& drawing,
                            const cv::Scalar& colour);

    // The frame's luma (OpenCV's grey weights), computed once and shared by
    // every aid of the pass; empty for an empty picture.
    const cv::Mat& luma() const;
    // The frame's 32-bit pixels and where red, green and blue lie in each.
    const cv::Mat& pixels() const { return m_pixels; }
    int redOffset() const { return m_red; }
    int greenOffset() const { return m_green; }
    int blueOffset() const { return m_blue; }

private:
    QImage m_original; // keeps the pixels m_pixels points into alive
    cv::Mat m_pixels;  // 4 × 8-bit, in the picture's own byte order
    int m_red = 0, m_green = 1, m_blue = 2;
    mutable cv::Mat m_luma; // computed on first use
    QImage m_hist[5];
};
