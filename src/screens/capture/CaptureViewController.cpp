/*
 * Runs the live-view side of the capture workspace: it wires the session, analysis, zoom, focus
 * and shutter objects to the widgets and switches the frames on and off. A frame from the session
 * enters at frameReady(), which shows it at once or holds it until the aids computed from it are
 * in. showIn() moves the workspace between pages and calls viewWillDisappear() and
 * viewDidAppear(), which go by the stored preferences to suspend, resume, start or stop live view.
 * The switch button's state is kept apart from the session's: code sets it silently through
 * setLiveViewSwitch(), while a toggle by the user acts.
 */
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
#include "screens/capture/ShutterBar.h"
#include "screens/capture/ToolDrawerView.h"
#include "screens/capture/WaveformPanelView.h"
#include "screens/capture/ZUNOImageView.h"
#include "screens/capture/ZUNOScaleView.h"
#include "screens/programs/DefaultView.h"
#include "screens/programs/ProgramPanelView.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/StopwatchLabel.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr long kMovieMode = 107;
constexpr const char* kWorkspaceProperty = "zunoCaptureWorkspace";

} // namespace

CaptureViewController::CaptureViewController(QWidget* parent, Clock& clock)
    : QWidget(parent)
    , m_session(new LiveViewSession(this, clock))
    , m_analysis(new LiveViewAnalysis(this))
    , m_overlayReference(new OverlayReference(this))
    , m_clock(clock)
    , m_zoom(new LiveViewZoom(this))
    , m_autofocus(new Autofocus(this))
    , m_focusDrive(new FocusDrive(this)) {
    setObjectName(QStringLiteral("CaptureViewController"));
    setAutoFillBackground(true);
    // The views come after the initialiser list, because FocusPointControl takes the session, zoom
    // and autofocus made there, and before the connects, which use the bar and the pane.
    buildViews();
    connectActions();
    connectShutter();
    connectShutterTimer();
    connectPrograms();
    connectSetup();
    connectMovieMode();
    // A function rather than a value, so that the session gets the image view's size at the time
    // it asks, after any resize.
    m_session->setViewSizeProvider([this] { return QSizeF(m_liveView->eventImageView()->size()); });
    // A frame held for its aids while another already waits for the
    // analysis would be replaced unseen: fetch the next one once there is
    // room. A frame in hand waits if a held one is still being analysed.
    m_session->setRoomCheck([this](bool frameInHand) {
        // With nothing held, the answer is yes to both questions. With a frame held, a frame in
        // hand is refused, and a new fetch is allowed only while the analysis has none waiting.
        return !m_heldFrame || (!frameInHand && !m_analysis->hasWaitingFrame());
    });
    // Four updates a second; startLiveView() starts the timer only when the readout preference is
    // on, and stopLiveView() stops it.
    m_readoutTimer.setInterval(250);
    connect(&m_readoutTimer, &QTimer::timeout, this, &CaptureViewController::updateReadout);
    m_bar->setManualFocusEnabled(false);
    m_bar->refreshFocusButtons();
    // Called once by hand, because the notification connected above reports only changes that come
    // later.
    connectStatusDidChange();
}

CaptureViewController::~CaptureViewController() {
    // Nothing of the workspace may run on: the analysis thread is joined by
    // its owner, and no completion touches a workspace that is gone (every
    // hop has this object as its context).
    m_analysis->reset();
}

CaptureViewController* CaptureViewController::workspaceFor(QWidget* window) {
    if (!window)
        return nullptr;
    auto* existing = qobject_cast<CaptureViewController*>(
        window->property(kWorkspaceProperty).value<QObject*>());
    if (existing)
        return existing;
    auto* workspace = new CaptureViewController(window);
    workspace->hide();
    window->setProperty(kWorkspaceProperty, QVariant::fromValue<QObject*>(workspace));
    // A widget emits destroyed before it deletes its children, so the flag is set by the time a
    // page inside the window goes. Without it, showIn()'s handler would move the workspace back
    // into a window that is being torn down.
    connect(window, &QObject::destroyed, workspace,
            [workspace] { workspace->m_windowClosing = true; });
    return workspace;
}

CaptureViewController* CaptureViewController::showIn(QWidget* page) {
    if (!page)
        return nullptr;
    QWidget* window = page->window();
    // A page that is itself the window cannot host a workspace owned by its window: null is passed
    // on and null comes back.
    CaptureViewController* workspace = workspaceFor(window == page ? nullptr : window);
    if (!workspace)
        return nullptr;
    // The old page is left before the new one is entered, so that live view is suspended or
    // stopped by the same rules as on any departure. Showing the same page again skips this.
    if (workspace->m_page && workspace->m_page != page) {
        workspace->m_page->removeEventFilter(workspace);
        workspace->viewWillDisappear();
    }
    workspace->m_page = page;
    workspace->setParent(page);
    workspace->setGeometry(page->rect());
    page->installEventFilter(workspace);
    // The page's children are deleted after this signal: take the workspace
    // back to the window first, unless the window itself is closing.
    connect(page, &QObject::destroyed, workspace, [workspace, window, page] {
        // A workspace that has since moved on to another page ignores the end of the old one.
        if (workspace->m_page != page)
            return;
        workspace->m_page = nullptr;
        workspace->viewWillDisappear();
        if (!workspace->m_windowClosing) {
            workspace->hide();
            workspace->setParent(window);
        }
    });
    // The connection state is followed before viewDidAppear(), which goes by the switch being
    // enabled and by m_lastUsable to decide what to start.
    workspace->connectStatusDidChange();
    workspace->raise();
    workspace->viewDidAppear();
    return workspace;
}

bool CaptureViewController::eventFilter(QObject* watched, QEvent* event) {
    if (spaceKeyEvent(watched, event))
        return true;
    // The workspace lies over the page outside any layout, so it has to follow the page's size
    // itself.
    if (watched == m_page && event->type() == QEvent::Resize)
        setGeometry(m_page->rect());
    return QWidget::eventFilter(watched, event);
}

void CaptureViewController::buildViews() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    m_liveView = new LiveViewPane(this);
    m_focusPoint = new FocusPointControl(m_liveView, *m_session, *m_zoom, *m_autofocus, this);
    // The quick menu is handed over as a function, not a widget, so that it need not exist until
    // it is first wanted.
    m_programs = new ProgramHost(
        m_liveView, [this]() -> QWidget* { return ensureDefaultView(); }, this);
    // The stretch of 1 gives spare height to the live view rather than to the bar below it.
    layout->addWidget(m_liveView, 1);

    m_bar = new ShutterBar(this);
    layout->addWidget(m_bar);
    buildShutterViews(layout);
    buildSetupViews(layout);
}

void CaptureViewController::connectShutterTimer() {
    // Bulb, time exposure and movie share the bar's one stopwatch. For the bulb only Open and Idle
    // act: any other state leaves the stopwatch as it was.
    connect(&m_shutter->bulb(), &BulbExposure::stateChanged, this,
            [this](BulbExposure::State state) {
                if (state == BulbExposure::State::Open)
                    m_bar->runShutterTimer(true);
                else if (state == BulbExposure::State::Idle)
                    m_bar->runShutterTimer(false);
            });
    TimeExposure& time = m_shutter->timeExposure();
    connect(&time, &TimeExposure::exposureStarted, this, [this] { m_bar->runShutterTimer(true); });
    connect(&time, &TimeExposure::exposureEnded, this, [this] { m_bar->runShutterTimer(false); });
    MovieRecorder& movie = m_shutter->movie();
    connect(&movie, &MovieRecorder::recordingStarted, this,
            [this] { m_bar->runShutterTimer(true); });
    // A recording that fails to start ends the stopwatch too, as stopped may not follow a start
    // that never succeeded.
    connect(&movie, &MovieRecorder::startFailed, this, [this] { m_bar->runShutterTimer(false); });
    connect(&movie, &MovieRecorder::stopped, this, [this] { m_bar->runShutterTimer(false); });
}

void CaptureViewController::connectActions() {
    // Taken when the frame is painted, not when it arrives, so the statistics compare the request
    // time with the moment the picture is on screen.
    connect(m_liveView, &LiveViewAreaView::framePainted, this, [this](quint64) {
        m_stats.framePainted(LiveViewSession::monotonicMs(), m_session->lastFrameRequestedMs());
    });
    // The state, not the click: a keyboard toggle or assistive technology's
    // "Toggle" action switches live view as a click does.
    connect(m_bar->activeButton(), &QPushButton::toggled, this, [this] {
        m_autoStart.switchedByHand();
        activeButtonClickAction(true);
    });
    connect(m_bar->autofocusButton(), &QPushButton::clicked, this,
            &CaptureViewController::autoFocusButtonAction);
    connect(m_zoom, &LiveViewZoom::stepChanged, this, &CaptureViewController::zoomStepChanged);
    m_focusDrive->setHeld([this](bool nearer) {
        // Held down: drive on, so that holding focuses continuously.
        MouseDownUpButton* button = nearer ? m_bar->nearerButton() : m_bar->farerButton();
        // A button disabled while still held ends the drive as well, as happens when live view
        // stops under the user's finger.
        return button->isHeld() && button->isEnabled();
    });
    connect(m_bar->nearerButton(), &MouseDownUpButton::mouseDown, this,
            &CaptureViewController::nearerButtonAction);
    connect(m_bar->farerButton(), &MouseDownUpButton::mouseDown, this,
            &CaptureViewController::farerButtonAction);
    connect(m_liveView->toolDraw(), &ToolDrawerView::buttonTag, this,
            &CaptureViewController::buttonTag);

    connect(m_session, &LiveViewSession::started, this, [this] {
        AppState::sharedInstance().setIsLiveViewShow(true);
        // Frames of an earlier run, and the pause since, must not count in the new run's figures.
        m_stats.reset();
    });
    connect(m_session, &LiveViewSession::frameReady, this, &CaptureViewController::frameReady);
    connect(m_session, &LiveViewSession::frameFailed, this, &CaptureViewController::frameFailed);
    connect(m_session, &LiveViewSession::stopped, this, &CaptureViewController::liveViewStopped);
    connect(m_analysis, &LiveViewAnalysis::analysed, this, &CaptureViewController::analysed);
    connect(m_overlayReference, &OverlayReference::pictureChanged, this,
            &CaptureViewController::refreshAids);
    connect(m_liveView->toolDraw(), &ToolDrawerView::overlayPictureAsked, this,
            &CaptureViewController::chooseOverlayPicture);
    connect(m_liveView->waveformView(), &WaveformPanelView::modeSwitchAsked, this, [this] {
        m_liveView->toolDraw()->perform(ToolDrawerView::Waveform,
                                        ToolDrawerView::AidAction::Parade);
    });
    // Once the analysis has taken a frame, its waiting place is free again: the session, which the
    // room check may have held back, is told to go on.
    connect(m_analysis, &LiveViewAnalysis::frameTaken, m_session, &LiveViewSession::resumeFrames);
    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationConnectStateChanged, this,
            &CaptureViewController::connectStatusDidChange);
}

bool CaptureViewController::isActivating() const {
    return m_session->isActivating();
}

bool CaptureViewController::needStopLiveViewForCapture() const {
    return LiveViewLayout::needStopLiveViewForCapture(ZUNODefaults::cameraModel(),
                                                      CameraConfigModel::isCanon());
}

// --- Page and connection -------------------------------------------------

void CaptureViewController::enable() {
    // Live view from before is stopped first, so that the controls below start from the
    // placeholder. Passing false leaves isLiveViewShow as it is.
    if (isActivating())
        activeButtonClickAction(false);
    m_liveView->showPlaceholder();
    m_liveView->toolDraw()->close();
    m_liveView->toolDraw()->setOpenEnabled(false);
    // The switch stays disabled while a firmware image is being sent. viewDidAppear() and
    // menuToggleLiveView() test that it is enabled, so they hold back as well.
    m_bar->activeButton()->setEnabled(!BoxActivity::sharedInstance().isFirmwareUploading());
    // Accent-coloured while on, so that the switch shows its state.
    m_bar->activeButton()->setIcon(ZunoIcons::tintedIcon(
        QStringLiteral("icon_liveview_nomal"), ZunoStyle::textColor(), ZunoStyle::accentColor()));
    m_bar->autofocusButton()->setEnabled(true);
    // Autofocus is offered without live view, but manual focus stays off until startLiveView()
    // enables it.
    m_bar->setManualFocusEnabled(false);
    setConnectedControls(true);
}

void CaptureViewController::disable() {
    if (isActivating())
        activeButtonClickAction(false);
    m_liveView->showPlaceholder();
    m_liveView->toolDraw()->close();
    m_liveView->toolDraw()->setOpenEnabled(false);
    m_bar->activeButton()->setEnabled(false);
    m_bar->activeButton()->setIcon(ZunoIcons::icon(QStringLiteral("icon_liveview_disabled")));
    m_bar->autofocusButton()->setEnabled(false);
    m_bar->setManualFocusEnabled(false);
    setConnectedControls(false);
}

void CaptureViewController::viewDidAppear() {
    m_bar->refreshFocusButtons();
    // Read again at each appearance, because the user may have changed the rate in the preferences
    // while the page was away.
    m_session->setFrameRate(int(ZUNODefaults::liveViewFrameRate()));
    AppState& app = AppState::sharedInstance();
    if (app.isFirstLoading() && !m_bar->activeButton()->isChecked() &&
        ZUNODefaults::liveviewAtStartup() && m_bar->activeButton()->isEnabled()) {
        // The switch is set first, because activeButtonClickAction(true) reads its checked state
        // to tell a start from a stop.
        setLiveViewSwitch(true);
        activeButtonClickAction(true);
    }
    // Live view that was kept only needs its suspension lifted. Live view that was stopped starts
    // anew if isLiveViewShow is still set and the keep choice is on. A start made just above has
    // already cleared m_suspendedAway, so it is not resumed a second time.
    if (m_suspendedAway && isActivating()) {
        m_suspendedAway = false; // kept while away: frames again
        applySuspension();
    } else if (!isActivating() && app.isLiveViewShow() && ZUNODefaults::keepLiveview() &&
               m_bar->activeButton()->isEnabled()) {
        setLiveViewSwitch(true);
        startLiveView();
    } else if (!isActivating()) {
        m_liveView->toolDraw()->setOpenEnabled(false);
    }
    addGridView();
    m_liveView->labelLiveViewZoom()->setVisible(isActivating());
    m_appeared = true;
    // A connection state not yet known counts as not usable, so the readouts stay idle until it
    // is.
    if (m_lastUsable.value_or(false))
        m_readoutRefresh->startFollowing();
    setSpaceKeyActive(true);
    reloadThumbView();
}

void CaptureViewController::viewWillDisappear() {
    // Cleared on leaving, so that coming back to a page does not trigger the start-up choice
    // again.
    AppState::sharedInstance().setIsFirstLoading(false);
    setSpaceKeyActive(false);
    m_appeared = false;
    m_readoutRefresh->stopFollowing();
    hideQuickMenu();
    // Never leave the camera recording behind the page.
    m_shutter->movie().stop();
    m_liveView->toolDraw()->close();
    // The wish is used up here, before the early return. Otherwise a visit made with live view off
    // would keep live view running at some later departure.
    const bool visit = std::exchange(m_keepForVisit, false);
    if (!isActivating())
        return;
    if (ZUNODefaults::keepLiveview() || visit) {
        // The camera stays in live view; frames are fetched again on return.
        m_suspendedAway = true;
        applySuspension();
        // The held frame has to go together with the analysis that would have released it: left
        // behind, it would make the room check refuse a frame in hand after the return.
        m_analysis->reset();
        m_heldFrame.reset();
        return;
    }
    activeButtonClickAction(false);
}

// --- Live view -----------------------------------------------------------

void CaptureViewController::activeButtonClickAction(bool withSwitch) {
    m_focusPoint->forgetSavedPoint();
    // The switch has already changed when this runs, so checked means start. Both remaining cases
    // stop, but remember differently: the user's own switching off clears isLiveViewShow, while a
    // stop by other code leaves it, so viewDidAppear() can start live view again.
    if (withSwitch && m_bar->activeButton()->isChecked()) {
        addGridView();
        startLiveView();
        return;
    }
    if (withSwitch) {
        m_liveView->toolDraw()->close();
        // The user switched live view off: it stays off when the page
        // comes back, kept or not.
        AppState::sharedInstance().setIsLiveViewShow(false);
    } else {
        m_bar->setManualFocusEnabled(false);
    }
    m_liveView->hideAids();
    stopLiveView();
}

bool CaptureViewController::menuToggleLiveView() {
    // isVisible() is also false while the workspace itself is hidden, so the menu does not switch
    // a camera whose controls the user cannot see.
    if (!m_bar->activeButton()->isEnabled() || !m_bar->activeButton()->isVisible())
        return false;
    m_bar->activeButton()->toggle(); // acts through the switch's state
    return true;
}

bool CaptureViewController::menuAutofocus() {
    if (!m_bar->autofocusButton()->isEnabled() || !m_bar->autofocusButton()->isVisible())
        return false;
    m_bar->autofocusButton()->click();
    return true;
}

bool CaptureViewController::menuStartProgram() {
    if (!qobject_cast<ProgramPanelView*>(m_programs->current()) || runningProgram() ||
        !m_bar->triggerButton()->isEnabled())
        return false;
    // Both halves of a click are sent, so that the shutter does not count as held afterwards.
    shutterPress(ShutterRule::Source::Button);
    shutterRelease(ShutterRule::Source::Button);
    // True means that the press was passed on, not that the program has started.
    return true;
}

// Blocking the signal keeps the slot in connectActions() from calling
// activeButtonClickAction(true), which would start or stop live view a second time.
void CaptureViewController::setLiveViewSwitch(bool on) {
    // The workspace's own changes show the state only; they have started or
    // stopped what they need themselves.
    const QSignalBlocker quiet(m_bar->activeButton());
    m_bar->activeButton()->setChecked(on);
}

void CaptureViewController::liveViewButtonControl() {
    m_autoStart.switchedByHand();
    // The state is read before the flip, because the switch changes silently and the branches
    // below do the starting and stopping. Unlike the user's toggle, switching off here leaves
    // isLiveViewShow alone.
    const bool wasOn = m_bar->activeButton()->isChecked();
    setLiveViewSwitch(!wasOn);
    if (wasOn) {
        m_bar->setManualFocusEnabled(false);
        stopLiveView();
    } else {
        m_bar->setManualFocusEnabled(true);
        startLiveView();
    }
}

void CaptureViewController::startLiveView() {
    closeReview();
    m_bar->setManualFocusEnabled(true);
    m_liveView->toolDraw()->setOpenEnabled(true);
    m_liveView->toolDraw()->setLiveToolsVisible(true);
    // A start begins unzoomed. The stored step, the drawer and the label are set together, because
    // showFrame() goes by the stored step when it decides whether a frame is the whole picture.
    ZUNODefaults::setLiveViewZoom(0);
    m_liveView->toolDraw()->setCurrentZoom(0);
    m_liveView->setZoomLabel(0);
    m_liveView->labelLiveViewZoom()->show();
    m_focusPoint->followCamera();
    // Cleared before applySuspension() below, so that a new start does not inherit the pause of an
    // earlier absence.
    m_suspendedAway = false;
    m_session->setFrameRate(int(ZUNODefaults::liveViewFrameRate()));
    m_session->switchOn();
    applySuspension(); // a firmware image being sent holds the frames
    if (ZUNODefaults::liveViewReadout())
        m_readoutTimer.start();
}

void CaptureViewController::stopLiveView() {
    m_bar->setManualFocusEnabled(false);
    m_liveView->toolDraw()->setOpenEnabled(false);
    m_readoutTimer.stop();
    m_liveView->labelLiveViewZoom()->hide();
    m_analysis->reset();
    m_heldFrame.reset();
    const bool movie = AppState::sharedInstance().featureMode() == kMovieMode;
    // This only asks for the stop. The placeholder and the switch follow in liveViewStopped(),
    // once the session reports it.
    m_session->switchOff(movie);
}

// The count is tested here for the lost box only: after 1 failure nothing is shown, after 2 the
// notice appears. The next good frame hides it again in frameReady().
void CaptureViewController::frameFailed() {
    // Garbage frames would leave the placeholder without a word, and a lost
    // box a frozen picture until the connection check has run its course:
    // say so at the second failure in a row (one may be a blip).
    if (m_session->lastFrameUndecodable())
        m_liveView->showFrameProblem(ZunoTexts::localized("Live View Frames Undecodable"));
    else if (m_session->lastFrameLostBox() && m_session->consecutiveFailures() >= 2)
        m_liveView->showFrameProblem(ZunoTexts::localized("Box Connection Lost"));
}

void CaptureViewController::liveViewStopped() {
    if (isActivating())
        return; // switched on again before the stop completed
    const bool movie = AppState::sharedInstance().featureMode() == kMovieMode;
    m_liveView->frameProblemLabel()->hide();
    m_liveView->showPlaceholder();
    m_liveView->eventImageView()->focusView()->hide();
    m_liveView->eventImageView()->hide();
    m_liveView->scaleView()->hide();
    setLiveViewSwitch(false);
    // No zoom to speak of over the placeholder, movie mode or not.
    m_liveView->labelLiveViewZoom()->hide();
    if (!movie)
        m_liveView->maskgridsView()->hide();
    m_liveView->readoutLabel()->hide();
    m_liveView->hideAids();
    // An open review takes the area back. The capture's local file is named only while the review
    // picture has not been read.
    if (m_isImageViewing && m_capture) {
        m_shouldShowCapture = false;
        m_liveView->showPlaceholder(m_reviewImage.isNull() ? m_capture->localPath : QString());
        refreshReviewHistogram();
    }
}

// A stored step of 0 or less means the whole picture, so there is nothing to undo.
void CaptureViewController::dezoom() {
    if (!AppState::sharedInstance().isLiveViewShow() || ZUNODefaults::liveViewZoom() <= 0)
        return;
    setLiveViewZoom(0);
}

void CaptureViewController::frameReady(const QImage& image, const FocusModel& focus) {
    m_liveView->frameProblemLabel()->hide();
    // The numbers run on across stops and starts, beginning at 1, so a higher number means a newer
    // frame. releaseHeldFrame() relies on this.
    const quint64 number = ++m_frameNumber;
    followOverlayReference();
    m_liveView->showOverlayNote(overlayNote());
    // Aids drawn over or in place of the picture must match it, so such a frame is held, replacing
    // any older held one. Other aids may lag behind: the frame is shown first and analysed
    // afterwards.
    const AnalysisNeeds needs = analysisNeeds();
    if (needs.overFrame()) {
        // Shown when its aids are in (analysed(), which brings the frame
        // back); when the analysis falls behind, only its newest waiting
        // frame is analysed, and so shown.
        m_heldFrame = HeldFrame{number, image, focus};
        m_heldFocus = focus; // the camera's newest focus frame
        m_analysis->submit(image, number, needs);
        return;
    }
    showFrame(image, focus, number);
    if (needs.any())
        m_analysis->submit(image, number, needs);
}

void CaptureViewController::showFrame(const QImage& image, const FocusModel& focus, quint64 number,
                                      const QImage& instead) {
    m_liveView->setFrame(image, number, instead);
    // The navigator shows the whole picture while zoomed: the last frame
    // from before (the zoomed frames show only the crop).
    if (ZUNODefaults::liveViewZoom() <= 0)
        m_liveView->scaleView()->setPicture(image);
    m_liveView->eventImageView()->show();
    m_liveView->layoutOverlays();
    m_focusPoint->frameShown(focus);
    // Emitted last, because listeners may count on the overlays being in place for this frame.
    emit frameShown(number);
}

void CaptureViewController::releaseHeldFrame() {
    // The aids went off: the frame that waited for them shows as it is.
    const std::optional<HeldFrame> held = std::exchange(m_heldFrame, std::nullopt);
    // The number keeps the picture from going back: held frame 12 is shown if 11 is on screen, but
    // dropped if 13 already is. It is dropped as well once live view is off.
    if (held && isActivating() && held->number > m_liveView->frameNumber())
        showFrame(held->image, held->focus, held->number);
    m_session->resumeFrames(); // the loop may have waited for room
}

void CaptureViewController::addGridView() {
    m_liveView->updateGridsImage();
    // Both the switch and the grid preference must be on, so the switch has to be set before this
    // is called.
    m_liveView->maskgridsView()->setVisible(m_bar->activeButton()->isChecked() &&
                                            ZUNODefaults::grid());
    m_liveView->maskgridsView()->stackUnder(m_liveView->eventImageView());
}

void CaptureViewController::setLiveViewZoom(long step) {
    // The views are not touched here: they follow in zoomStepChanged(), when the zoom object
    // reports its step.
    m_zoom->setStep(step);
}

void CaptureViewController::zoomStepChanged(long step) {
    m_liveView->toolDraw()->setCurrentZoom(step);
    m_liveView->setZoomLabel(step);
    // This only hides the navigator, which has no use while the whole picture is shown; zooming in
    // does not bring it up from here.
    if (step <= 0)
        m_liveView->scaleView()->hide();
}
