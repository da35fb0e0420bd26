#pragma once

#include "base/RunToken.h"
#include "capture/ReferenceOverlay.h"
#include "capture/Waveform.h"
#include "capture/ZebraStripes.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QThread>
#include <QTimer>

#include <optional>

// What the analysis draws for one displayed frame.
struct AnalysisResult {
    // Red, green, blue, luma and combined drawings; empty unless asked for.
    QImage histRed, histGreen, histBlue, histWhite, hist;
    QImage peaking;  // empty unless asked for; at the display size when given
    QImage clipping; // empty unless asked for; at the display size when given
    QImage zebras;   // empty unless asked for; at the display size when given
    QImage waveform; // the waveform or parade panel's drawing; empty unless asked for
    // The picture to show in place of the frame (false colour, the reference
    // over it): empty unless one of those is on.
    QImage shown;
    quint64 frame = 0; // the number given with the frame
    QImage source;     // that frame (shared pixels), to show it with its aids
};

// Which aids are on; only those are computed.
struct AnalysisNeeds {
    bool histogram = false;
    bool focusPeaking = false;
    bool clipping = false;
    int peakingLevel = 0;
    int peakingColor = 0;
    // The size the overlays are shown at: when given, the peaking and
    // clipping pictures come premultiplied at that size, so that showing
    // them costs the GUI thread a plain copy.
    QSize displaySize;
    std::optional<ZebraLevels> zebras;
    bool falseColour = false;
    std::optional<Waveform::Mode> waveform;
    OverlaySettings overlay; // off while its reference is null
    bool overlayOn() const { return !overlay.reference.isNull(); }
    // Aids drawn over or in place of the frame's pixels: the frame waits for
    // them, so that they are never shown over another frame.
    bool overFrame() const {
        return focusPeaking || clipping || zebras || falseColour || overlayOn();
    }
    bool any() const { return histogram || waveform || overFrame(); }
};

// Runs the exposure and focus aids' analysis of displayed frames on a
// thread of its own. Each frame handed over is analysed at most once; when the
// analysis falls behind, the newest frame waits and older ones are dropped.
// Results arrive on the thread that owns this object (the GUI thread).
class LiveViewAnalysis : public QObject {
    Q_OBJECT
public:
    explicit LiveViewAnalysis(QObject* parent = nullptr);
    ~LiveViewAnalysis() override;

    // A frame that is now displayed (a copy of its QImage: the pixels are
    // shared, never a widget read from another thread).
    void submit(const QImage& frame, quint64 number, const AnalysisNeeds& needs);
    // Live view stopped or the aids went off: pending work is dropped and a
    // pass still running reports nothing.
    void reset();

    bool isBusy() const { return m_busy; }
    // Passes start at most this often (0: back to back). Faster than the eye
    // follows, analysis would only take the processor from the frame loop.
    void setMinimumIntervalMs(int ms) { m_minimumIntervalMs = ms; }
    static AnalysisResult analyse(const QImage& frame, quint64 number, const AnalysisNeeds& needs);

signals:
    void analysed(const AnalysisResult& result);

private:
    struct Job {
        QImage frame;
        quint64 number;
        AnalysisNeeds needs;
    };
    void run(Job job);
    void startPending();

    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    RunToken m_runs;
    bool m_busy = false;
    std::optional<Job> m_pending;
    QTimer m_pace;
    QElapsedTimer m_sinceStart;
    int m_minimumIntervalMs = 0;
};
