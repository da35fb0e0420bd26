// The exposure aids on one live-view frame against the same work written
// directly with OpenCV (LUT, compare, addWeighted, a column histogram), each
// from the frame's pixels to its finished picture, and all of the aids with
// the histogram and peaking as the analysis pass runs them. OpenCV runs on
// one thread for both sides: the figures compare the work, not the cores.
#include "BenchMeasure.h"
#include "SceneFrame.h"
#include "capture/FalseColour.h"
#include "capture/Histogram.h"
#include "capture/LiveViewAnalysis.h"
#include "capture/ReferenceOverlay.h"
#include "capture/Waveform.h"
#include "capture/ZebraStripes.h"

#include <QGuiApplication>
#include <QImage>

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

cv::Mat wrap(const QImage& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

double seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each as OpenCV's experts would write it for one thread, buffers kept
// across frames.
struct Reference {
    cv::Mat grey, mask, out, grey4, counts, level, drawing;
    cv::Mat stripes; // one period more rows than the frame: a phase is a row offset
    cv::Mat lut;
    std::vector<int> columnOf;

    void zebras(const QImage& image, int phase) {
        const cv::Mat bgra = wrap(image);
        cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
        constexpr int period = ZebraStripes::kPeriod;
        if (stripes.rows != bgra.rows + period || stripes.cols != bgra.cols) {
            stripes.create(bgra.rows + period, bgra.cols, CV_8U);
            for (int y = 0; y < stripes.rows; ++y)
                for (int x = 0; x < stripes.cols; ++x)
                    stripes.at<uchar>(y, x) = (x + y) % period < ZebraStripes::kStripe ? 255 : 0;
        }
        cv::compare(grey, ZebraStripes::highlightThreshold(95), mask, cv::CMP_GE);
        cv::bitwise_and(mask, stripes.rowRange(phase, phase + bgra.rows), mask);
        out.create(bgra.size(), CV_8UC4);
        out.setTo(cv::Scalar::all(0));
        out.setTo(cv::Scalar(0, 0, 0, 255), mask);
    }

    void falseColour(const QImage& image) {
        if (lut.empty()) {
            lut.create(1, 256, CV_8UC4);
            for (int v = 0; v < 256; ++v) {
                const QRgb c = FalseColour::scale()[size_t(v)];
                lut.at<cv::Vec4b>(0, v) =
                    cv::Vec4b(uchar(qBlue(c)), uchar(qGreen(c)), uchar(qRed(c)), 255);
            }
        }
        cv::cvtColor(wrap(image), grey, cv::COLOR_BGRA2GRAY);
        cv::cvtColor(grey, grey4, cv::COLOR_GRAY2BGRA);
        cv::LUT(grey4, lut, out);
    }

    // One 128-level histogram per drawing column, then the counts as
    // brightness, turned to the drawing's axes, on the background with the
    // 0, 50 and 100 % lines.
    void waveform(const QImage& image) {
        const cv::Mat bgra = wrap(image);
        cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
        constexpr int width = Waveform::kWidth, levels = Waveform::kLevels;
        if (int(columnOf.size()) != bgra.cols) {
            columnOf.resize(size_t(bgra.cols));
            for (int x = 0; x < bgra.cols; ++x)
                columnOf[size_t(x)] = x * width / bgra.cols;
        }
        counts.create(width, levels, CV_32S);
        counts.setTo(0);
        for (int y = 0; y < grey.rows; ++y) {
            const uchar* g = grey.ptr<uchar>(y);
            for (int x = 0; x < grey.cols; ++x)
                ++counts.ptr<int>(columnOf[size_t(x)])[g[x] >> 1];
        }
        const double full = grey.rows * 0.25;
        counts.convertTo(level, CV_32F, 1.0 / full);
        cv::sqrt(level, level);
        cv::min(level, 1.0, level);
        level.convertTo(level, CV_32F, 0.7 * 255, 0.3 * 255);
        cv::compare(counts, 0, mask, cv::CMP_GT);
        cv::transpose(level, grey4);
        cv::flip(grey4, grey4, 0);
        cv::transpose(mask, out);
        cv::flip(out, out, 0);
        grey4.convertTo(grey4, CV_8U);
        drawing.create(levels, width, CV_8UC4);
        drawing.setTo(cv::Scalar(0, 0, 0, 180));
        for (const int v : {0, 128, 255})
            drawing.row(levels - 1 - v / 2).setTo(cv::Scalar(90, 90, 90, 255));
        cv::Mat trace;
        cv::cvtColor(grey4, trace, cv::COLOR_GRAY2BGRA);
        trace.copyTo(drawing, out);
    }

    void overlay(const QImage& image, const QImage& reference) {
        cv::addWeighted(wrap(image), 0.5, wrap(reference), 0.5, 0, out);
    }

    void difference(const QImage& image, const QImage& reference) {
        cv::absdiff(wrap(image), wrap(reference), out);
        cv::bitwise_or(out, cv::Scalar(0, 0, 0, 255), out);
    }
};

struct Line {
    const char* name;
    std::function<void()> ours, reference;
    std::vector<double> oursTimes, referenceTimes;
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    cv::setNumThreads(1);
    const QImage image = sceneFrame();
    OverlaySettings overlay;
    overlay.reference = sceneFrame(5, QColor(60, 60, 60), QColor(240, 230, 200));
    overlay.opacityPercent = 50;
    // Both sides blend with the reference made ready once, as live view does.
    const QImage ready = ReferenceOverlay::prepared(overlay, image.size());
    Reference reference;
    int phase = 0;
    std::vector<Line> lines = {
        {"zebras",
         [&] { ZebraStripes::draw(Histogram(image, false).luma(), ZebraLevels{}, phase); },
         [&] { reference.zebras(image, phase); },
         {},
         {}},
        {"false-colour",
         [&] { FalseColour::map(Histogram(image, false).luma()); },
         [&] { reference.falseColour(image); },
         {},
         {}},
        {"waveform",
         [&] { Waveform::draw(Histogram(image, false), Waveform::Mode::Luma); },
         [&] { reference.waveform(image); },
         {},
         {}},
        {"overlay",
         [&] { ReferenceOverlay::compose(image, overlay); },
         [&] { reference.overlay(image, ready); },
         {},
         {}},
        {"overlay-difference",
         [&] {
             OverlaySettings difference = overlay;
             difference.difference = true;
             ReferenceOverlay::compose(image, difference);
         },
         [&] { reference.difference(image, ready); },
         {},
         {}},
    };
    AnalysisNeeds all;
    all.histogram = true;
    all.focusPeaking = true;
    all.peakingLevel = 1;
    all.zebras = ZebraLevels{};
    all.falseColour = true;
    all.waveform = Waveform::Mode::Luma;
    all.overlay = overlay;
    AnalysisNeeds parade = all;
    parade.waveform = Waveform::Mode::Parade;
    // As the workspace asks: peaking and zebras scaled to the view they show in.
    AnalysisNeeds shown = all;
    shown.displaySize = QSize(1320, 880);
    std::vector<double> total, totalParade, totalShown;
    constexpr int kRounds = 60;
    for (int i = 0; i < kRounds; ++i) {
        phase = ZebraStripes::phaseFor(quint64(i));
        // Interleaved, so both sides see the same machine load, and each
        // side first every other round, so neither always finds the frame
        // in the cache the other brought it into.
        for (Line& line : lines) {
            if (i % 2 == 0) {
                line.oursTimes.push_back(seconds(line.ours));
                line.referenceTimes.push_back(seconds(line.reference));
            } else {
                line.referenceTimes.push_back(seconds(line.reference));
                line.oursTimes.push_back(seconds(line.ours));
            }
        }
    }
    // The whole pass in loops of their own: at the view's size the overlays'
    // kept buffers take another size, which each pass would make again.
    for (int i = 0; i < kRounds; ++i)
        total.push_back(seconds([&] { LiveViewAnalysis::analyse(image, quint64(i), all); }));
    for (int i = 0; i < kRounds; ++i)
        totalParade.push_back(
            seconds([&] { LiveViewAnalysis::analyse(image, quint64(i), parade); }));
    for (int i = 0; i < kRounds; ++i)
        totalShown.push_back(seconds([&] { LiveViewAnalysis::analyse(image, quint64(i), shown); }));
    for (const Line& line : lines) {
        const double a = median(line.oursTimes), b = median(line.referenceTimes);
        std::printf("%s 1056x704: ours %.3f ms, single-threaded OpenCV %.3f ms (median of %d)\n",
                    line.name, a * 1e3, b * 1e3, kRounds);
        std::printf("ratio %s %.3f\n", line.name, a / b);
    }
    std::printf("all aids with histogram and peaking, one core: %.2f ms per frame (target < 8)\n",
                median(total) * 1e3);
    std::printf("the same with the RGB parade for the waveform: %.2f ms per frame\n",
                median(totalParade) * 1e3);
    std::printf("the same with peaking and zebras scaled to a 1320x880 view: %.2f ms per frame\n",
                median(totalShown) * 1e3);
    return 0;
}
