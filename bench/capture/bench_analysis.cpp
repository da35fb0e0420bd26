// One live-view frame through the analysis (five histogram drawings and the
// peaking overlay) against OpenCV written for the same work by hand: one
// counting pass, the same drawings, grey + Sobel + threshold into buffers
// kept across frames. OpenCV runs on one thread for both, so the figure
// compares the work, not the machine's cores (the analysis has its own
// thread beside the frame loop).
#include "BenchMeasure.h"
#include "SceneFrame.h"
#include "capture/Histogram.h"

#include <QGuiApplication>
#include <QImage>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// The same work as OpenCV's experts would write it for one thread: grey by
// cvtColor, the red, green, blue and grey histograms counted in one pass over
// the pixels, each normalised and drawn as the product draws it (four strips
// and their combination), Sobel (dx = dy = 1) of the grey and the edges at or
// above the threshold marked in an overlay with a 5-pixel unmarked border.
// Every buffer lives across frames: nothing is allocated once warm.
class Reference {
public:
    double run(const QImage& image) {
        const auto start = Clock::now();
        const cv::Mat bgra(image.height(), image.width(), CV_8UC4,
                           const_cast<uchar*>(image.constBits()), image.bytesPerLine());
        cv::cvtColor(bgra, m_grey, cv::COLOR_BGRA2GRAY);

        std::array<std::array<uint32_t, 256>, 4> tally{};
        for (int y = 0; y < bgra.rows; ++y) {
            const uchar* p = bgra.ptr<uchar>(y);
            const uchar* g = m_grey.ptr<uchar>(y);
            for (int x = 0; x < bgra.cols; ++x, p += 4) {
                ++tally[0][p[2]];
                ++tally[1][p[1]];
                ++tally[2][p[0]];
                ++tally[3][g[x]];
            }
        }
        for (cv::Mat& d : m_drawings) {
            d.create(Histogram::kHistHeight, Histogram::kHistWidth, CV_8UC4);
            d.setTo(cv::Scalar::all(0));
        }
        for (int c = 0; c < 4; ++c) {
            draw(tally[c], m_drawings[c], kColours[c]);
            draw(tally[c], m_drawings[4], kColours[c]);
        }

        cv::Sobel(m_grey, m_edges, CV_8U, 1, 1, 3);
        cv::compare(m_edges, Histogram::peakingThreshold(1), m_mask, cv::CMP_GE);
        constexpr int b = Histogram::kPeakingBorder;
        m_mask.rowRange(0, b).setTo(0);
        m_mask.rowRange(m_mask.rows - b, m_mask.rows).setTo(0);
        m_mask.colRange(0, b).setTo(0);
        m_mask.colRange(m_mask.cols - b, m_mask.cols).setTo(0);
        m_overlay.create(bgra.size(), CV_8UC4);
        m_overlay.setTo(cv::Scalar::all(0));
        m_overlay.setTo(cv::Scalar(255, 0, 0, 255), m_mask);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    static void draw(const std::array<uint32_t, 256>& counts, cv::Mat& d,
                     const cv::Scalar& colour) {
        constexpr int bins = Histogram::kBins;
        const auto [low, high] = std::minmax_element(counts.begin(), counts.begin() + bins);
        const double scale = *high > *low ? double(d.rows) / double(*high - *low) : 0;
        const auto height = [&](int i) { return cvRound(double(counts[i] - *low) * scale); };
        for (int i = 1; i < bins; ++i) {
            const cv::Point bar[4] = {{i - 1, d.rows},
                                      {i - 1, d.rows - height(i - 1)},
                                      {i, d.rows - height(i)},
                                      {i, d.rows}};
            cv::fillConvexPoly(d, bar, 4, colour);
        }
    }

    static inline const cv::Scalar kColours[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    cv::Mat m_grey, m_edges, m_mask, m_overlay;
    cv::Mat m_drawings[5];
};

double ours(const QImage& image) {
    const auto start = Clock::now();
    const Histogram histogram(image);
    const QImage peaking = histogram.peakingFocusImage(1, 0);
    if (peaking.isNull() || histogram.histImage().isNull())
        std::fprintf(stderr, "analysis produced nothing\n");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    cv::setNumThreads(1);
    const QImage image = sceneFrame();
    Reference reference;
    constexpr int kRounds = 60;
    std::vector<double> oursTimes, bareTimes;
    for (int i = 0; i < kRounds; ++i) {
        // Interleaved, so both see the same machine load, and each side first
        // every other round, so neither always finds the frame warm in cache.
        if (i % 2 == 0) {
            oursTimes.push_back(ours(image));
            bareTimes.push_back(reference.run(image));
        } else {
            bareTimes.push_back(reference.run(image));
            oursTimes.push_back(ours(image));
        }
    }
    const double a = median(oursTimes), b = median(bareTimes);
    std::printf("analysis 1056x704: ours %.2f ms, single-threaded OpenCV reference (one counting "
                "pass, reused buffers) %.2f ms (median of %d, interleaved, alternating first)\n",
                a * 1e3, b * 1e3, kRounds);
    std::printf("ratio analysis %.3f\n", a / b);
    return 0;
}
