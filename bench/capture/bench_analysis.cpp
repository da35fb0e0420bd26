// One live-view frame through the analysis (five histogram drawings and the
// peaking overlay) against the bare OpenCV sequence for the same work: four
// calcHist + normalise + draw, grey + Sobel + threshold.
#include "BenchMeasure.h"
#include "capture/Histogram.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// The seed is fixed, so each run analyses the same picture. The gradient covers the whole image
// first, because a new QImage starts with uninitialised pixels.
QImage frame() {
    QImage image(1056, 704, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 704);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(1, QColor(250, 250, 240));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(3);
    // Rectangles stay inside the frame: x + width reaches at most 999 + 53 = 1052 of 1056, y +
    // height 649 + 53 = 702 of 704.
    for (int i = 0; i < 400; ++i)
        painter.fillRect(random.bounded(1000), random.bounded(650), 4 + random.bounded(50),
                         4 + random.bounded(50), QColor::fromRgb(random.generate() | 0xff000000u));
    return image;
}

double bareOpenCv(const QImage& image) {
    const auto start = Clock::now();
    // Wraps the image's pixels without copying, so `image` must outlive `mat` and nothing may
    // write through it. On a little-endian machine RGB32 lies in memory as B, G, R, A, hence
    // planes[2] for red below.
    cv::Mat mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                image.bytesPerLine());
    std::vector<cv::Mat> planes;
    cv::split(mat, planes);
    cv::Mat grey;
    cv::cvtColor(mat, grey, cv::COLOR_BGRA2GRAY);
    const cv::Mat channels[4] = {planes[2], planes[1], planes[0], grey};
    const int bins = 255;
    // The upper bound is exclusive: 255 bins of width one count the values 0 to 254, and 255 is
    // left out.
    const float range[] = {0, 255};
    const float* ranges = range;
    cv::Mat drawings[5];
    for (cv::Mat& d : drawings)
        d = cv::Mat(50, 256, CV_8UC4, cv::Scalar::all(0));
    // The first pass gives each channel its own drawing; the second computes the histograms again
    // and lays all four over drawings[4].
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 0; c < 4; ++c) {
            cv::Mat hist;
            cv::calcHist(&channels[c], 1, nullptr, cv::Mat(), hist, 1, &bins, &ranges);
            // Scaled to the drawing's height, with y growing downwards: a bin of 20 has its top at
            // row 30, the fullest at row 0.
            cv::normalize(hist, hist, 0, 50, cv::NORM_MINMAX);
            cv::Mat& d = drawings[pass == 0 ? c : 4];
            for (int i = 1; i < bins; ++i) {
                const cv::Point bar[4] = {{i - 1, 50},
                                          {i - 1, 50 - cvRound(hist.at<float>(i - 1))},
                                          {i, 50 - cvRound(hist.at<float>(i))},
                                          {i, 50}};
                cv::fillConvexPoly(d, bar, 4, cv::Scalar(255, 255, 255, 255));
            }
        }
    cv::Mat edges;
    // The mixed x-y derivative; CV_8U clamps negative responses to 0, so only positive ones can
    // reach the threshold of 20.
    cv::Sobel(grey, edges, CV_8U, 1, 1, 3);
    cv::Mat overlay(mat.size(), CV_8UC4, cv::Scalar::all(0));
    overlay.setTo(cv::Scalar(255, 0, 0, 255), edges >= 20);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
    QGuiApplication app(argc, argv);
    const QImage image = frame();
    constexpr int kRounds = 60;
    std::vector<double> oursTimes, bareTimes;
    for (int i = 0; i < kRounds; ++i) {
        // Interleaved, so both see the same machine load.
        oursTimes.push_back(ours(image));
        bareTimes.push_back(bareOpenCv(image));
    }
    const double a = median(oursTimes), b = median(bareTimes);
    std::printf("analysis 1056x704: ours %.2f ms, bare OpenCV %.2f ms (median of %d)\n", a * 1e3,
                b * 1e3, kRounds);
    // Below 1 the analysis is faster than bare OpenCV: 3 ms against 4 ms prints 0.750.
    std::printf("ratio analysis %.3f\n", a / b);
    return 0;
}
