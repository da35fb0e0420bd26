#include "capture/LiveViewAnalysis.h"

#include "base/ThreadHop.h"
#include "capture/FalseColour.h"
#include "capture/Histogram.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace {

// An overlay's mask scaled bilinearly to the size shown and coloured there,
// premultiplied in the display's format, into a picture kept across frames
// unless an earlier result still shares it. The same pixels as scaling the
// full-size coloured overlay (every channel is the mask or 0), for a quarter
// of the scaling and no full-size picture.
QImage shownOverlay(const cv::Mat& mask, uint32_t rgbaColour, const QSize& size, QImage& kept) {
    if (mask.empty())
        return {};
    if (kept.size() != size || !kept.isDetached())
        kept = QImage(size, QImage::Format_ARGB32_Premultiplied);
    thread_local cv::Mat scaled;
    cv::resize(mask, scaled, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_LINEAR);
    uchar bytes[4];
    std::memcpy(bytes, &rgbaColour, sizeof bytes);
    Histogram::colourMask(scaled, qRgba(bytes[0], bytes[1], bytes[2], bytes[3]), kept);
    return kept;
}

} // namespace

LiveViewAnalysis::LiveViewAnalysis(QObject* parent)
    : QObject(parent)
    , m_worker(new QObject) {
    m_thread.setObjectName(QStringLiteral("live-view analysis"));
    // The analysis has a thread of its own and its steps are small: OpenCV's
    // worker threads beside it would only spin and yield between them.
    cv::setNumThreads(0);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

LiveViewAnalysis::~LiveViewAnalysis() {
    // Cancelling first lets a queued job return without analysing. The wait then holds the members
    // alive until a running pass ends, and Qt aborts when a running QThread is destroyed.
    m_runs.cancel();
    m_thread.quit();
    m_thread.wait();
}

AnalysisResult LiveViewAnalysis::analyse(const QImage& frame, quint64 number,
                                         const AnalysisNeeds& needs) {
    AnalysisResult result;
    result.frame = number;
    result.source = frame;
    const Histogram histogram(frame, needs.histogram);
    if (needs.histogram) {
        result.histRed = histogram.histRedImage();
        result.histGreen = histogram.histGreenImage();
        result.histBlue = histogram.histBlueImage();
        result.histWhite = histogram.histWhiteImage();
        result.hist = histogram.histImage();
    }
    const bool scaleOverlays = needs.displaySize.isValid() && !needs.displaySize.isEmpty();
    thread_local QImage keptPeaking, keptClipping;
    if (needs.focusPeaking)
        result.peaking = scaleOverlays
                             ? shownOverlay(histogram.peakingMask(needs.peakingLevel),
                                            Histogram::peakingColour(needs.peakingColor),
                                            needs.displaySize, keptPeaking)
                             : histogram.peakingFocusImage(needs.peakingLevel, needs.peakingColor);
    if (needs.clipping)
        result.clipping = scaleOverlays
                              ? shownOverlay(histogram.clippingMask(), Histogram::clippingColour(),
                                             needs.displaySize, keptClipping)
                              : histogram.clippingImage();
    if (needs.zebras) {
        // Drawn at the size shown, from the luma scaled there: crisp stripes,
        // and one channel scaled instead of four.
        const cv::Mat& luma = histogram.luma();
        thread_local cv::Mat shownLuma;
        const bool scale = needs.displaySize.isValid() && !needs.displaySize.isEmpty() &&
                           needs.displaySize != frame.size() && !luma.empty();
        if (scale)
            cv::resize(luma, shownLuma,
                       cv::Size(needs.displaySize.width(), needs.displaySize.height()), 0, 0,
                       cv::INTER_LINEAR);
        result.zebras = ZebraStripes::draw(scale ? shownLuma : luma, *needs.zebras,
                                           ZebraStripes::phaseFor(number));
    }
    if (needs.waveform)
        result.waveform = Waveform::draw(histogram, *needs.waveform);
    // False colour reads the live luma; the reference then goes over it.
    if (needs.falseColour)
        result.shown = FalseColour::map(histogram.luma());
    if (needs.overlayOn())
        result.shown =
            ReferenceOverlay::compose(result.shown.isNull() ? frame : result.shown, needs.overlay);
    return result;
}

void LiveViewAnalysis::submit(const QImage& frame, quint64 number, const AnalysisNeeds& needs) {
    if (!needs.any() || frame.isNull())
        return;
    m_pending = Job{frame, number, needs}; // the newest waits; an older one is dropped
    if (!m_busy)
        startPending();
}

void LiveViewAnalysis::startPending() {
    if (m_busy || !m_pending)
        return;
    Job next = std::move(*m_pending);
    m_pending.reset();
    run(std::move(next));
    emit frameTaken();
}

void LiveViewAnalysis::reset() {
    m_runs.cancel();
    m_pending.reset();
    m_busy = false;
}

void LiveViewAnalysis::run(Job job) {
    m_busy = true;
    const RunToken::Ticket ticket = m_runs.begin();
    const ThreadHop back = ThreadHop::toCurrentThread(this);
    ThreadHop::postTo(m_worker, [this, ticket, back, job = std::move(job)] {
        if (!ticket.isCurrent())
            return;
        AnalysisResult result = analyse(job.frame, job.number, job.needs);
        back.post([this, ticket, result = std::move(result)] {
            if (!ticket.isCurrent())
                return;
            m_busy = false;
            // The next pass first: showing this result costs the GUI thread
            // time the analysis thread would otherwise wait through.
            startPending();
            emit analysed(result);
        });
    });
}
