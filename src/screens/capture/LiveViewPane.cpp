/*
 * Stacks the overlays, panels, labels and tool drawer over the live-view picture and keeps them in
 * place. The constructor builds them once and hides all but the drawer; the resized signal then
 * drives layoutOverlays(), which calls the separate place methods. Analysis results enter through
 * placeAids(), which decides per overlay whether it may be shown over the current frame. The
 * waveform is placed around the histogram, so the histogram has to be laid out first wherever both
 * are handled.
 */
#include "screens/capture/LiveViewPane.h"

#include "base/ZUNODefaults.h"
#include "capture/FocusGeometry.h"
#include "capture/LiveViewAnalysis.h"
#include "capture/LiveViewLayout.h"
#include "screens/capture/FalseColourLegendView.h"
#include "screens/capture/HistogramPanelView.h"
#include "screens/capture/PeakingOverlayView.h"
#include "screens/capture/ToolDrawerView.h"
#include "screens/capture/WaveformPanelView.h"
#include "screens/capture/ZUNOImageView.h"
#include "screens/capture/ZUNOScaleView.h"
#include "widgets/ZunoTexts.h"

#include <QLabel>

namespace {
// The legend's gap to the area's bottom: less than the 50 points the drawer
// keeps above it minus the legend's height.
constexpr int kLegendMargin = 8;
} // namespace

LiveViewPane::LiveViewPane(QWidget* parent)
    : LiveViewAreaView(parent) {
    setAccessibleName(ZunoTexts::localized("Picture Area Name"));
    // Siblings created later lie on top, so the order of creation sets the first stacking; later
    // raise() calls change it.
    m_peakingView = new PeakingOverlayView(this);
    m_peakingView->setObjectName(QStringLiteral("peakingView"));
    m_clippingView = new PeakingOverlayView(this);
    m_clippingView->setObjectName(QStringLiteral("clippingView"));
    m_zebraView = new PeakingOverlayView(this);
    m_zebraView->setObjectName(QStringLiteral("zebraView"));
    m_maskgridsView = new PeakingOverlayView(this);
    m_maskgridsView->setObjectName(QStringLiteral("maskgridsView"));
    m_eventImageView = new ZUNOImageView(this);
    m_eventImageView->setZoomProvider([] { return long(ZUNODefaults::liveViewZoom()); });
    // A child of the event view, not of the pane: its coordinates start at the picture's corner,
    // and it cannot be seen while the event view is hidden.
    m_scaleView = new ZUNOScaleView(m_eventImageView);
    m_histogramView = new HistogramPanelView(HistogramPanelView::Mode::Live, this);
    m_waveformView = new WaveformPanelView(this);
    m_labelLiveViewZoom = new QLabel(this);
    m_labelLiveViewZoom->setObjectName(QStringLiteral("labelLiveViewZoom"));
    m_labelLiveViewZoom->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0,0,0,128); padding: 2px 6px; }"));
    m_labelLiveViewZoom->move(10, 10);
    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("liveViewReadout"));
    m_readout->setStyleSheet(m_labelLiveViewZoom->styleSheet());
    m_frameProblem = new QLabel(ZunoTexts::localized("Live View Frames Undecodable"), this);
    m_frameProblem->setObjectName(QStringLiteral("frameProblemLabel"));
    m_frameProblem->setStyleSheet(m_labelLiveViewZoom->styleSheet());
    m_frameProblem->setAlignment(Qt::AlignCenter);
    m_frameProblem->setWordWrap(true);
    m_overlayNote = new QLabel(this);
    m_overlayNote->setObjectName(QStringLiteral("overlayNoteLabel"));
    m_overlayNote->setStyleSheet(m_labelLiveViewZoom->styleSheet());
    m_overlayNote->setAlignment(Qt::AlignCenter);
    m_overlayNote->setWordWrap(true);
    m_overlayNote->setTextFormat(Qt::PlainText); // it may name a file
    m_overlayNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_toolDraw = new ToolDrawerView(this);
    // Children not hidden explicitly would appear together with the pane. The drawer is left out
    // and so shows from the start.
    for (QWidget* overlay :
         {static_cast<QWidget*>(m_peakingView), static_cast<QWidget*>(m_clippingView),
          static_cast<QWidget*>(m_zebraView), static_cast<QWidget*>(m_waveformView),
          static_cast<QWidget*>(m_maskgridsView), static_cast<QWidget*>(m_eventImageView),
          static_cast<QWidget*>(m_scaleView), static_cast<QWidget*>(m_histogramView),
          static_cast<QWidget*>(m_labelLiveViewZoom), static_cast<QWidget*>(m_readout),
          static_cast<QWidget*>(m_frameProblem), static_cast<QWidget*>(m_overlayNote)})
        overlay->hide();
    // Connected last, because layoutOverlays() reaches for the widgets made above.
    connect(this, &LiveViewAreaView::resized, this, &LiveViewPane::layoutOverlays);
}

void LiveViewPane::layoutOverlays() {
    // isHidden() rather than isVisible(): a label already asked to show is placed even while the
    // pane itself is not on screen.
    if (!m_frameProblem->isHidden())
        placeFrameProblem();
    if (!m_overlayNote->isHidden())
        placeOverlayNote();
    placeLegend();
    // Without a frame there is no picture to follow: the drawer goes by the area's bottom, and the
    // picture overlays keep their old geometry until a layout with a frame.
    if (!hasFrame()) {
        m_toolDraw->move(0, height() - 50 - m_toolDraw->height());
        return;
    }
    const QRect picture = pictureRect().toAlignedRect();
    for (QWidget* overlay :
         {static_cast<QWidget*>(m_eventImageView), static_cast<QWidget*>(m_maskgridsView),
          static_cast<QWidget*>(m_peakingView), static_cast<QWidget*>(m_clippingView),
          static_cast<QWidget*>(m_zebraView)})
        overlay->setGeometry(picture);
    const double scale = FocusGeometry::kNavigatorScale;
    // A picture of 600 by 400 gives a navigator of 180 by 120 at (420, 280), flush with the
    // picture's bottom right corner. The picture's own offset is left out because the parent is
    // already placed there.
    const QSize navigator(qRound(picture.width() * scale), qRound(picture.height() * scale));
    m_scaleView->setGeometry(
        QRect(QPoint(picture.width() - navigator.width(), picture.height() - navigator.height()),
              navigator));
    if (m_histogramView->isVisible())
        m_histogramView->layoutIn(size(), ZUNODefaults::colorSpace());
    // Comes after the histogram's layout, whose new geometry it reads.
    placeWaveform();
    // The drawer's bottom 50 points above the overlay's bottom.
    m_toolDraw->move(picture.left(), picture.bottom() + 1 - 50 - m_toolDraw->height());
    placeReadout();
}

// The readout drops to 40 to clear the zoom label, judged at the moment of the call. Showing or
// hiding that label moves the readout only when this runs again.
void LiveViewPane::placeReadout() {
    m_readout->adjustSize();
    m_readout->move(10, m_labelLiveViewZoom->isVisible() ? 40 : 10);
}

void LiveViewPane::showReadout(const QString& text) {
    m_readout->setText(text);
    placeReadout();
    m_readout->show();
    m_readout->raise();
}

void LiveViewPane::showOverlayNote(const QString& text) {
    if (text.isEmpty()) {
        m_overlayNote->hide();
        return;
    }
    // Asked at every frame: only a change is laid out.
    if (!m_overlayNote->isHidden() && m_overlayNote->text() == text)
        return;
    m_overlayNote->setText(text);
    placeOverlayNote();
    m_overlayNote->show();
    m_overlayNote->raise();
}

void LiveViewPane::placeOverlayNote() {
    // At most 460 wide, with 10 free on both sides in a narrow pane: 320 gives 300 at x 10, 800
    // gives 460 at x 170. The width is fixed before adjustSize() so that the height fits the
    // wrapped text.
    const int noteWidth = qMax(qMin(width() - 20, 460), 0);
    m_overlayNote->setFixedWidth(noteWidth);
    m_overlayNote->adjustSize();
    // At the top, clear of the zoom label and the readout on the left.
    m_overlayNote->move((width() - noteWidth) / 2, 10);
}

void LiveViewPane::placeLegend() {
    // Along the area's bottom edge, centred and no wider than the area: off
    // the picture's middle, and below the drawer, which ends higher up.
    FalseColourLegendView* legend = m_toolDraw->legend();
    // Measured from sizeHint() and not from the current width, so a legend narrowed in a small
    // area widens again later. In an area 400 high its top lands at 400 - 8 - 22 = 370.
    const int legendWidth = qMax(qMin(legend->sizeHint().width(), width() - 2 * kLegendMargin), 0);
    legend->setFixedWidth(legendWidth);
    legend->move((width() - legendWidth) / 2,
                 height() - kLegendMargin - FalseColourLegendView::kHeight);
}

void LiveViewPane::setZoomLabel(long step) {
    m_labelLiveViewZoom->setText(LiveViewLayout::zoomLabel(step));
    m_labelLiveViewZoom->adjustSize();
}

void LiveViewPane::updateGridsImage() {
    m_maskgridsView->setImageName(LiveViewLayout::gridImage(ZUNODefaults::gridColor()));
}

void LiveViewPane::showFrameProblem(const QString& text) {
    m_frameProblem->setText(text);
    placeFrameProblem();
    m_frameProblem->show();
    m_frameProblem->raise();
}

void LiveViewPane::placeFrameProblem() {
    const QRect area = rect();
    const int width = qMin(area.width() - 20, 420);
    m_frameProblem->setFixedWidth(qMax(width, 0));
    // The label is centred at three quarters of the height: 300 in an area 400 high, where the
    // placeholder's middle third ends near 267.
    m_frameProblem->adjustSize();
    // Below the placeholder picture, which sits in the middle.
    m_frameProblem->move(area.center().x() - m_frameProblem->width() / 2,
                         area.height() * 3 / 4 - m_frameProblem->height() / 2);
}

// Returns whether the histogram or waveform panel is showing, which also means the stacking was
// changed by raising it.
bool LiveViewPane::placeAids(const AnalysisResult& result, const AnalysisNeeds& needs) {
    // Peaking and clipping only over the frame they were computed from, and
    // only at the size shown (a result from before a resize or a turn would
    // show stretched): otherwise not at all.
    const bool sameFrame = result.frame == frameNumber();
    const QSize shownAt = needs.displaySize;
    const auto fits = [&](const QImage& overlay) {
        return sameFrame && !overlay.isNull() && overlay.size() == shownAt;
    };
    // An overlay that no longer fits is hidden, not left standing, so an old drawing does not stay
    // over a newer frame.
    const auto place = [&](PeakingOverlayView* view, bool wanted, const QImage& overlay) {
        if (!wanted || !fits(overlay)) {
            view->hide();
            return;
        }
        view->setImage(overlay);
        view->show();
    };
    place(m_peakingView, needs.focusPeaking, result.peaking);
    place(m_clippingView, needs.clipping, result.clipping);
    place(m_zebraView, needs.zebras.has_value(), result.zebras);
    bool panels = false;
    // Settled before the waveform, which is laid out by whether the histogram is visible and where
    // it lies.
    if (!needs.histogram || result.hist.isNull()) {
        m_histogramView->hide();
    } else {
        const qint64 colorSpace = ZUNODefaults::colorSpace();
        m_histogramView->showResult(result, colorSpace);
        m_histogramView->layoutIn(size(), colorSpace);
        m_histogramView->show();
        m_histogramView->raise();
        panels = true;
    }
    if (!needs.waveform || result.waveform.isNull()) {
        m_waveformView->hide();
    } else {
        m_waveformView->setDrawing(result.waveform);
        // Shown before it is placed, because placeWaveform() does nothing for a view that is not
        // visible.
        m_waveformView->show();
        placeWaveform();
        m_waveformView->raise();
        panels = true;
    }
    // The panels were just raised above their siblings, so the drawer has to go back on top of
    // them.
    if (panels)
        m_toolDraw->raise();
    return panels;
}

// An empty rectangle tells the waveform's layout that no histogram is on screen.
void LiveViewPane::placeWaveform() {
    if (m_waveformView->isVisible())
        m_waveformView->layoutIn(size(), m_histogramView->isVisible() ? m_histogramView->geometry()
                                                                      : QRect());
}

// The views keep their last drawings, but placeAids() sets a new one before showing them again.
// The note keeps its text too; being hidden, it is laid out and shown again even when the same
// text is asked for. The grids, navigator and labels on the left are not touched.
void LiveViewPane::hideAids() {
    m_peakingView->hide();
    m_clippingView->hide();
    m_zebraView->hide();
    m_histogramView->hide();
    m_waveformView->hide();
    m_overlayNote->hide();
}
