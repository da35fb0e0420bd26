#include "capture/LiveViewAnalysis.h"

#include "base/ThreadHop.h"
#include "capture/Histogram.h"

LiveViewAnalysis::LiveViewAnalysis(QObject* parent)
    : QObject(parent)
    , m_worker(new QObject) {
    m_thread.setObjectName(QStringLiteral("live-view analysis"));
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
    const Histogram histogram(frame, needs.histogram);
    if (needs.histogram) {
        result.histRed = histogram.histRedImage();
        result.histGreen = histogram.histGreenImage();
        result.histBlue = histogram.histBlueImage();
        result.histWhite = histogram.histWhiteImage();
        result.hist = histogram.histImage();
    }
    if (needs.focusPeaking)
        result.peaking = histogram.peakingFocusImage(needs.peakingLevel, needs.peakingColor);
    if (needs.clipping)
        result.clipping = histogram.clippingImage();
    return result;
}

void LiveViewAnalysis::submit(const QImage& frame, quint64 number, const AnalysisNeeds& needs) {
    if (!needs.any() || frame.isNull())
        return;
    Job job{frame, number, needs};
    if (m_busy) {
        m_pending = std::move(job); // the newest waits; an older one is dropped
        return;
    }
    run(std::move(job));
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
            emit analysed(result);
            if (m_pending) {
                Job next = std::move(*m_pending);
                m_pending.reset();
                run(std::move(next));
            }
        });
    });
}
