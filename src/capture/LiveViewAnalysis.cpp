#include "capture/LiveViewAnalysis.h"

#include "base/ThreadHop.h"
#include "capture/FalseColour.h"
#include "capture/Histogram.h"

#include <opencv2/imgproc.hpp>

LiveViewAnalysis::LiveViewAnalysis(QObject* parent)
    : QObject(parent)
    , m_worker(new QObject) {
    m_thread.setObjectName(QStringLiteral("live-view analysis"));
    m_pace.setSingleShot(true);
    connect(&m_pace, &QTimer::timeout, this, &LiveViewAnalysis::startPending);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

LiveViewAnalysis::~LiveViewAnalysis() {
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
    const auto forDisplay = [&needs](QImage overlay) {
        if (!needs.displaySize.isValid() || needs.displaySize.isEmpty())
            return overlay;
        return overlay.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(needs.displaySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    if (needs.focusPeaking)
        result.peaking =
            forDisplay(histogram.peakingFocusImage(needs.peakingLevel, needs.peakingColor));
    if (needs.clipping)
        result.clipping = forDisplay(histogram.clippingImage());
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
    if (m_minimumIntervalMs > 0 && m_sinceStart.isValid()) {
        const qint64 wait = m_minimumIntervalMs - m_sinceStart.elapsed();
        if (wait > 0) {
            if (!m_pace.isActive())
                m_pace.start(int(wait));
            return;
        }
    }
    Job next = std::move(*m_pending);
    m_pending.reset();
    run(std::move(next));
}

void LiveViewAnalysis::reset() {
    m_runs.cancel();
    m_pace.stop();
    m_pending.reset();
    m_busy = false;
}

void LiveViewAnalysis::run(Job job) {
    m_busy = true;
    m_sinceStart.start();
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
            emit analysed(result);
            startPending();
        });
    });
}
