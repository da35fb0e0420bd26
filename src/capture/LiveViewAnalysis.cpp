#include "capture/LiveViewAnalysis.h"

#include "base/ThreadHop.h"
#include "capture/FalseColour.h"
#include "capture/Histogram.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// An overlay whose pixels are transparent black or opaque (so that it is
// premultiplied as it stands), scaled bilinearly on this thread (Qt's smooth
// scaling hands the work to a pool of threads) and put in the display's
// byte order, into a picture kept across frames unless an earlier result
// still shares it.
QImage scaledClearOrOpaque(const QImage& overlay, const QSize& size, QImage& kept) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (overlay.format() == QImage::Format_RGBA8888) {
        if (kept.size() != size || !kept.isDetached())
            kept = QImage(size, QImage::Format_ARGB32_Premultiplied);
        const cv::Mat source(overlay.height(), overlay.width(), CV_8UC4,
                             const_cast<uchar*>(overlay.constBits()),
                             size_t(overlay.bytesPerLine()));
        thread_local cv::Mat scaled;
        cv::resize(source, scaled, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_LINEAR);
        cv::Mat target(size.height(), size.width(), CV_8UC4, kept.bits(),
                       size_t(kept.bytesPerLine()));
        cv::cvtColor(scaled, target, cv::COLOR_RGBA2BGRA);
        return kept;
    }
#endif
    return overlay.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    const auto forDisplay = [&needs](const QImage& overlay, QImage& kept) {
        if (!needs.displaySize.isValid() || needs.displaySize.isEmpty())
            return overlay;
        return scaledClearOrOpaque(overlay, needs.displaySize, kept);
    };
    // Both overlays mark pixels opaque on transparent black.
    thread_local QImage keptPeaking, keptClipping;
    if (needs.focusPeaking)
        result.peaking = forDisplay(
            histogram.peakingFocusImage(needs.peakingLevel, needs.peakingColor), keptPeaking);
    if (needs.clipping)
        result.clipping = forDisplay(histogram.clippingImage(), keptClipping);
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
