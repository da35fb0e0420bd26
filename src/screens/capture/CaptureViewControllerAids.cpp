// The capture workspace's picture aids and the tool drawer's messages.
#include "screens/capture/CaptureViewController.h"

#include "base/NotificationCenter.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "capture/Autofocus.h"
#include "capture/BulbExposure.h"
#include "capture/FocusDrive.h"
#include "capture/LiveViewLayout.h"
#include "capture/LiveViewSession.h"
#include "capture/LiveViewZoom.h"
#include "capture/ManualFocusRule.h"
#include "capture/MovieRecorder.h"
#include "capture/OverlayReference.h"
#include "capture/TimeExposure.h"
#include "core/AppState.h"
#include "core/BoxActivity.h"
#include "link/table/CameraConfigModel.h"
#include "programs/ReadoutRefresh.h"
#include "screens/capture/FocusPointControl.h"
#include "screens/capture/HistogramPanelView.h"
#include "screens/capture/LiveViewPane.h"
#include "screens/capture/PeakingOverlayView.h"
#include "screens/capture/ProgramHost.h"
#include "screens/capture/ReviewOverlay.h"
#include "screens/capture/ShutterBar.h"
#include "screens/capture/ToolDrawerView.h"
#include "screens/capture/WaveformPanelView.h"
#include "screens/capture/ZUNOImageView.h"
#include "screens/capture/ZUNOScaleView.h"
#include "screens/programs/ProgramPanelView.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/StopwatchLabel.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

// --- Picture aids --------------------------------------------------------------

AnalysisNeeds CaptureViewController::analysisNeeds() const {
    using D = ZUNODefaults;
    // Built afresh from the stored settings on each call, so refreshAids(), analysed() and
    // placeAids() act on the switches as they are at that moment, not as they were when a frame
    // was submitted.
    AnalysisNeeds needs;
    needs.histogram = D::histogram();
    needs.focusPeaking = D::focusPeaking();
    needs.clipping = D::clipping();
    needs.peakingLevel = int(D::peakingLevel());
    needs.peakingColor = int(D::peakingColor());
    // Widget sizes are in logical pixels, the analysis works in device pixels: a view of 800 x 600
    // at a ratio of 2 gives 1600 x 1200.
    needs.displaySize = m_liveView->eventImageView()->size() * devicePixelRatioF();
    // Zebras and waveform stay unset while off; refreshAids() tests just that to hide their views.
    if (D::zebras())
        needs.zebras =
            ZebraLevels{int(D::zebraLevel()), D::zebraShadows(), int(D::zebraShadowLevel())};
    needs.falseColour = D::falseColour();
    if (D::waveform())
        needs.waveform = D::waveformParade() ? Waveform::Mode::Parade : Waveform::Mode::Luma;
    // An overlay switched on without a loaded picture leaves this part at its defaults, so there
    // is nothing to lay over the frame yet.
    if (D::overlay() && !m_overlayReference->picture().isNull()) {
        OverlaySettings& overlay = needs.overlay;
        overlay.reference = m_overlayReference->picture();
        overlay.opacityPercent = int(D::overlayOpacity());
        overlay.difference = D::overlayDifference();
        overlay.mirror = D::mirror();
        overlay.rotate = D::rotate();
        // The reference is cut to the same part that live view shows, so that both still line up
        // when zoomed.
        overlay.crop = shownPart();
    }
    return needs;
}

// The part is given in fractions of the picture, so {0, 0, 1, 1} stands for the whole of it.
QRectF CaptureViewController::shownPart() const {
    const qint64 step = ZUNODefaults::liveViewZoom();
    const QSizeF picture = m_liveView->pictureRect().size();
    // A zoom step of zero or below means no zoom, and an empty picture rectangle has no place for
    // a focus centre; both give the whole picture.
    if (step <= 0 || picture.isEmpty())
        return {0, 0, 1, 1};
    // Around the focus frame as the navigator shows it over the whole picture.
    const QPointF centre = m_focusPoint->focusCentreIn(picture);
    return ReferenceOverlay::zoomCrop(centre, double(LiveViewLayout::zoomFactor(step)));
}

// Does nothing while the overlay is off, so a caller that turns it on has to store the switch
// before calling this.
void CaptureViewController::followOverlayReference() {
    if (!ZUNODefaults::overlay())
        return;
    // The strip's first, the newest in card order (kept by the strip's reload,
    // so that a frame does not go through the whole catalogue).
    m_overlayReference->follow(ZUNODefaults::overlayReference(), m_newestCapture);
}

void CaptureViewController::chooseOverlayPicture() {
    auto* dialog =
        new QFileDialog(this, ZunoTexts::localized("Overlay Choose Title"),
                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                        QStringLiteral("*.jpg *.jpeg *.png *.tif *.tiff *.heic"));
    dialog->setObjectName(QStringLiteral("overlayPictureDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Emitted only when a file is picked; a cancelled dialog leaves the reference and the switch
    // as they were.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        // Reference and switch are stored first: followOverlayReference() returns early while the
        // overlay is off, and refreshAids() reads its needs from the same settings.
        ZUNODefaults::setOverlayReference(OverlayReferenceLoader::referenceForFile(path));
        ZUNODefaults::setOverlay(true);
        m_liveView->toolDraw()->refreshAids();
        followOverlayReference();
        refreshAids();
    });
    dialog->open(); // window-modal, not a nested loop
}

void CaptureViewController::analysed(const AnalysisResult& result) {
    if (!isActivating())
        return;
    // Asked again here because the settings may have changed while the frame was being analysed.
    const AnalysisNeeds needs = analysisNeeds();
    // Painted in place of the frame only while such an aid is still on.
    const QImage instead = needs.falseColour || needs.overlayOn() ? result.shown : QImage();
    // A frame newer than the one shown comes with its aids; an older one
    // (from before the aids went off and on) is passed.
    if (result.frame > m_liveView->frameNumber() && !result.source.isNull()) {
        // A held frame that this result catches up with is dropped: with result 42, a held 41 or
        // 42 goes and a held 43 stays.
        if (m_heldFrame && m_heldFrame->number <= result.frame)
            m_heldFrame.reset();
        showFrame(result.source, m_heldFocus, result.frame, instead);
    } else if (result.frame == m_liveView->frameNumber() && m_liveView->hasFrame()) {
        // The frame on screen analysed again (an aid turned on meanwhile).
        m_liveView->setFrame(m_liveView->image(), result.frame, instead);
    }
    // Without a frame on screen there is nothing to lay aids over, and the result is not counted
    // either.
    if (!m_liveView->hasFrame())
        return;
    ++m_analysedFrames;
    placeAids(result);
}

// The panels are raised again only when the pane reports true, not after each result.
void CaptureViewController::placeAids(const AnalysisResult& result) {
    if (m_liveView->placeAids(result, analysisNeeds()))
        raisePanels();
}

// The current panel is null in modes without one, and a hidden panel keeps its place in the
// stacking order.
void CaptureViewController::raisePanels() {
    // The program panel and the quick menu are worked with: no picture aid
    // or review overlay may cover them.
    if (m_programs->current() && m_programs->current()->isVisible())
        m_programs->current()->raise();
}

// An empty string means no note. A loaded picture needs none, an unreadable reference is named,
// and a missing one is pointed out.
QString CaptureViewController::overlayNote() const {
    if (!ZUNODefaults::overlay() || !isActivating() || !m_overlayReference->picture().isNull())
        return {};
    const QString reference = m_overlayReference->reference();
    if (m_overlayReference->unreadable()) {
        const QUrl url(reference);
        const QString path = url.isLocalFile() ? url.toLocalFile() : reference;
        return ZunoTexts::localized(QStringLiteral("Overlay Reference Unreadable"),
                                    {QFileInfo(path).fileName()});
    }
    // Nothing to read yet, or a picture still being read.
    return reference.isEmpty() ? ZunoTexts::localized("Overlay No Reference") : QString();
}

// Brings the screen in line with the stored settings. Aids turned off are hidden here; those
// turned on appear once the submitted frame comes back through analysed() and placeAids().
void CaptureViewController::refreshAids() {
    m_liveView->showOverlayNote(overlayNote());
    const AnalysisNeeds needs = analysisNeeds();
    if (!needs.overFrame())
        releaseHeldFrame();
    if (!needs.focusPeaking)
        m_liveView->peakingView()->hide();
    if (!needs.clipping)
        m_liveView->clippingView()->hide();
    if (!needs.zebras)
        m_liveView->zebraView()->hide();
    if (!needs.histogram)
        m_liveView->histogramView()->hide();
    if (!needs.waveform)
        m_liveView->waveformView()->hide();
    // Setting the same image and number without a substitute picture takes the last false-colour
    // or overlay painting off the screen, without waiting for another frame.
    if (!needs.falseColour && !needs.overlayOn() && m_liveView->hasFrame())
        m_liveView->setFrame(m_liveView->image(), m_liveView->frameNumber());
    // With no aid left there is nothing to submit, so the analysis is reset and the method ends
    // here.
    if (!needs.any()) {
        m_analysis->reset();
        return;
    }
    // The aid shows from the frame on screen at once, not at the next one.
    if (isActivating() && m_liveView->hasFrame())
        m_analysis->submit(m_liveView->image(), m_liveView->frameNumber(), needs);
}

void CaptureViewController::updateReadout() {
    if (!isActivating() || !ZUNODefaults::liveViewReadout()) {
        m_liveView->readoutLabel()->hide();
        return;
    }
    const qint64 now = LiveViewSession::monotonicMs();
    const qint64 age = m_stats.lastAgeMs();
    // The rate has one decimal, so 24.96 reads "25.0". A negative age means that none is known and
    // shows as a dash.
    m_liveView->showReadout(
        ZunoTexts::localized(QStringLiteral("Live View Readout"),
                             {QString::number(m_stats.framesPerSecond(now), 'f', 1),
                              age < 0 ? QStringLiteral("–") : QString::number(age)}));
}

// --- Tool drawer -------------------------------------------------------------

void CaptureViewController::buttonTag(int tag, int state, long zoom) {
    // Any state but zero counts as on; the zoom argument matters to the Zoom tag alone.
    const bool on = state != 0;
    switch (tag) {
    case ToolDrawerView::Zoom:
        if (isActivating())
            setLiveViewZoom(zoom);
        break;
    case ToolDrawerView::Grids:
        // The grid shows only while the live view button is checked, but the choice is stored
        // either way.
        m_liveView->maskgridsView()->setVisible(on && m_bar->activeButton()->isChecked());
        ZUNODefaults::setGrid(on);
        break;
    case ToolDrawerView::Histogram:
        // Stored before refreshAids(), which reads the setting back through analysisNeeds(); the
        // peaking and clipping cases keep the same order.
        ZUNODefaults::setHistogram(on);
        refreshAids();
        break;
    case ToolDrawerView::Peaking:
        ZUNODefaults::setFocusPeaking(on);
        refreshAids();
        break;
    case ToolDrawerView::Mirror:
        // Only stored here; analysisNeeds() picks it up for the overlay, so that the reference is
        // mirrored too.
        ZUNODefaults::setMirror(on);
        break;
    case ToolDrawerView::Rotate:
        m_liveView->scaleView()->hideScaleFocusViewForAWhile();
        break;
    case ToolDrawerView::Clipping:
        ZUNODefaults::setClipping(on);
        refreshAids();
        break;
    case ToolDrawerView::Exif:
        ZUNODefaults::setExif(on ? 1 : 0);
        // The setting is kept even when no image is being viewed; the detail itself shows only
        // during viewing.
        m_review->setDetailShown(on && m_isImageViewing);
        break;
    case ToolDrawerView::ReviewHistogram:
        m_review->setHistogramWanted(on);
        refreshReviewHistogram();
        break;
    case ToolDrawerView::Download:
        downloadReviewed();
        break;
    case ToolDrawerView::Delete:
        deleteReviewed();
        break;
    case ToolDrawerView::Zebras:
    case ToolDrawerView::FalseColour:
    case ToolDrawerView::Waveform:
    case ToolDrawerView::Overlay:
        // The drawer stored the aid's settings.
        followOverlayReference();
        refreshAids();
        break;
    case ToolDrawerView::Readout:
        ZUNODefaults::setLiveViewReadout(on);
        // The timer runs only with the readout on and the workspace active; any other combination
        // stops it.
        if (on && isActivating())
            m_readoutTimer.start();
        else
            m_readoutTimer.stop();
        // Called directly so that the label shows or hides at once rather than at the next tick;
        // it reads the setting stored above.
        updateReadout();
        break;
    default:
        break;
    }
}
