#pragma once

#include "screens/capture/LiveViewAreaView.h"

struct AnalysisResult;
class HistogramPanelView;
class PeakingOverlayView;
class QLabel;
class ToolDrawerView;
class WaveformPanelView;
class ZUNOImageView;
class ZUNOScaleView;
struct AnalysisNeeds;

// The live-view pane: the picture area with its overlays (the focus frame and
// touch layer, the navigator, grids, peaking, clipping, zebras, the
// histogram and the waveform panels, the zoom label, the readout, the frame-problem note) and the
// tool drawer, each kept over the displayed picture as the pane resizes.
class LiveViewPane : public LiveViewAreaView {
    Q_OBJECT
public:
    explicit LiveViewPane(QWidget* parent = nullptr);

    ZUNOImageView* eventImageView() const { return m_eventImageView; }
    ZUNOScaleView* scaleView() const { return m_scaleView; }
    PeakingOverlayView* maskgridsView() const { return m_maskgridsView; }
    PeakingOverlayView* peakingView() const { return m_peakingView; }
    PeakingOverlayView* clippingView() const { return m_clippingView; }
    PeakingOverlayView* zebraView() const { return m_zebraView; }
    HistogramPanelView* histogramView() const { return m_histogramView; }
    WaveformPanelView* waveformView() const { return m_waveformView; }
    ToolDrawerView* toolDraw() const { return m_toolDraw; }
    QLabel* labelLiveViewZoom() const { return m_labelLiveViewZoom; }
    QLabel* frameProblemLabel() const { return m_frameProblem; }
    QLabel* readoutLabel() const { return m_readout; }
    QLabel* overlayNoteLabel() const { return m_overlayNote; }

    // Keeps the overlays over the picture and the drawer at its foot.
    void layoutOverlays();
    void setZoomLabel(long step);
    void updateGridsImage();
    // Shows `text` below the placeholder picture.
    void showFrameProblem(const QString& text);
    void showReadout(const QString& text);
    // Over the top of the live view while the overlay has no picture to show;
    // an empty text hides it.
    void showOverlayNote(const QString& text);
    // Peaking, clipping and zebras over the frame they were computed from;
    // true when a panel (histogram, waveform) is shown: it is raised over the
    // other overlays.
    bool placeAids(const AnalysisResult& result, const AnalysisNeeds& needs);
    void hideAids();

private:
    void placeFrameProblem();
    void placeReadout();
    void placeWaveform();
    void placeOverlayNote();
    void placeLegend();

    PeakingOverlayView* m_peakingView = nullptr;
    PeakingOverlayView* m_clippingView = nullptr;
    PeakingOverlayView* m_maskgridsView = nullptr;
    PeakingOverlayView* m_zebraView = nullptr;
    ZUNOImageView* m_eventImageView = nullptr;
    ZUNOScaleView* m_scaleView = nullptr;
    HistogramPanelView* m_histogramView = nullptr;
    WaveformPanelView* m_waveformView = nullptr;
    QLabel* m_labelLiveViewZoom = nullptr;
    QLabel* m_frameProblem = nullptr;
    QLabel* m_readout = nullptr;
    QLabel* m_overlayNote = nullptr;
    ToolDrawerView* m_toolDraw = nullptr;
};
