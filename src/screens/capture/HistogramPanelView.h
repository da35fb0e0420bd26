#pragma once

#include "capture/LiveViewAnalysis.h"

#include <QWidget>

class PeakingOverlayView;

// The histogram panel over a picture: one view with the luma (or combined)
// drawing, or four strips (red, green, blue, luma) for separate channels, on
// the panel's background picture. Live: 90 points wide in the live-view
// area's top-right corner; Review: 126 wide, 30 points inside the top-right
// corner of the reviewed picture's view.
class HistogramPanelView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Live, Review };
    explicit HistogramPanelView(Mode mode, QWidget* parent = nullptr);

    // The drawings of one analysis, shown for the colour space (0 luma, 1
    // combined, 2 separate channels).
    void showResult(const AnalysisResult& result, qint64 colorSpace);
    // Size, background and strips for the colour space; placed in an area of
    // `area` size.
    void layoutIn(QSize area, qint64 colorSpace);

    qint64 colorSpace() const { return m_colorSpace; }
    QString backgroundName() const;
    PeakingOverlayView* lumaView() const { return m_luma; }
    // 0 red, 1 green, 2 blue, 3 luma.
    PeakingOverlayView* strip(int index) const { return m_strips[index]; }

private:
    Mode m_mode;
    qint64 m_colorSpace = 0;
    PeakingOverlayView* m_background;
    PeakingOverlayView* m_luma;
    PeakingOverlayView* m_strips[4];
};
