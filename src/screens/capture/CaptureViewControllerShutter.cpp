// The capture workspace's shutter, intake, strip, review and movie parts.
#include "screens/capture/CaptureViewController.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "capture/BurstNumber.h"
#include "capture/CaptureIntake.h"
#include "capture/CaptureRecovery.h"
#include "capture/EventPoller.h"
#include "capture/LiveViewSession.h"
#include "core/AppState.h"
#include "core/FeatureModes.h"
#include "core/ModeMonitor.h"
#include "library/ExifSummary.h"
#include "library/PictureReader.h"
#include "link/table/CameraConfigModel.h"
#include "screens/capture/CaptureStatusLine.h"
#include "screens/capture/HistogramPanelView.h"
#include "screens/capture/LiveViewPane.h"
#include "screens/capture/PeakingOverlayView.h"
#include "screens/capture/ProgramHost.h"
#include "screens/capture/ReviewOverlay.h"
#include "screens/capture/ReviewStrip.h"
#include "screens/capture/SessionStatusLabel.h"
#include "screens/capture/ShutterBar.h"
#include "screens/capture/ToolDrawerView.h"
#include "screens/capture/ZUNOImageView.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/StopwatchLabel.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextEdit>

namespace {
// Typing goes to these; Space there is a character, not the shutter.
bool takesText(const QWidget* widget) {
    // No widget may have the focus at all; then nothing is being typed.
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // Only an editable combo box takes characters; a plain one leaves the keys to the page.
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

} // namespace

// Order matters here: the recovery and the poller take the intake by reference, and the status
// line takes the recovery. The shutter bar and the live-view pane must exist already.
void CaptureViewController::buildShutterViews(QLayout* layout) {
    m_shutter = new ShutterControl(this, m_clock);
    m_burst = new BurstNumber(this);
    connect(m_burst, &BurstNumber::counted, m_bar, &ShutterBar::showBurstCount);
    m_intake = new CaptureIntake(ZUNOFileManager::sharedInstance(), this, m_clock);
    m_recovery = new CaptureRecovery(*m_intake, ZUNOFileManager::sharedInstance(),
                                     ZUNODataManager::sharedInstance(), this);
    // With live view off nothing else asks the box soon after a capture.
    m_eventPoller = new EventPoller(*m_intake, this, m_clock);
    // After a capture the poller asks the intake for new files. When it falls quiet with the
    // camera still connected, the recovery gets its turn to look for what was missed.
    connect(m_shutter, &ShutterControl::captureEnded, m_eventPoller, &EventPoller::captureEnded);
    connect(m_eventPoller, &EventPoller::pollingChanged, m_recovery, [this](bool polling) {
        if (!polling && RunFlags::sharedInstance().currConnStatus() == 2)
            m_recovery->captureQuiet();
    });

    m_thumbView = new ReviewStrip(this);
    layout->addWidget(m_thumbView);
    m_statusLine = new CaptureStatusLine(*m_recovery, this);
    layout->addWidget(m_statusLine);
    m_sessionStatus = new SessionStatusLabel(this);
    layout->addWidget(m_sessionStatus);

    // A child of the live-view pane and in no layout, so it lies over the picture and has to be
    // positioned by placeReviewViews().
    m_review = new ReviewOverlay(m_liveView);
}

// Ties the shutter, the movie recorder, the intake and the strip to the workspace. It uses the
// objects made by buildShutterViews() and the live-view session, so those come first; calling it
// twice would double every reaction.
void CaptureViewController::connectShutter() {
    using ShutterRule::Source;
    // Down and up are followed separately, not as a click, because holding the shutter has a
    // meaning of its own. The source tells the button apart from the space bar.
    connect(m_bar->triggerButton(), &MouseDownUpButton::mouseDown, this,
            [this] { shutterPress(Source::Button); });
    connect(m_bar->triggerButton(), &MouseDownUpButton::mouseUp, this,
            [this] { shutterRelease(Source::Button); });
    connect(m_shutter, &ShutterControl::buttonImageChanged, this,
            [this](const QString& image) { m_bar->setTriggerPicture(image); });
    // This enabled state is more than looks: shutterPress() and the space bar both check it before
    // a press is taken.
    connect(m_shutter, &ShutterControl::shutterEnabledChanged, m_bar->triggerButton(),
            &QWidget::setEnabled);
    connect(m_shutter, &ShutterControl::dezoomRequested, this, &CaptureViewController::dezoom);
    connect(m_shutter, &ShutterControl::zoomReset, this, [this] { m_liveView->setZoomLabel(0); });
    // The workspace's own session leaves live view, so that its frame loop
    // ends before the capture.
    m_shutter->setLiveViewStopper([this](std::function<void()> done) {
        // The slot has to cut its own connection, but the handle exists only after connect()
        // returns. The shared pointer lets the slot hold the place where the handle is then
        // stored.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(m_session, &LiveViewSession::stopped, this, [once, done] {
            // Cut before `done` runs, so that a later stop of live view does not call it a second
            // time.
            disconnect(*once);
            done();
        });
        // The listener is in place before the stop begins, so even a stop that is reported at once
        // is not missed.
        setLiveViewSwitch(false);
        activeButtonClickAction(false);
    });
    connect(m_shutter, &ShutterControl::restartLiveViewRequested, this, [this] {
        setLiveViewSwitch(true);
        startLiveView();
    });
    connect(m_shutter, &ShutterControl::captureFailed, this,
            &CaptureViewController::showCaptureFailAlert);

    TimeExposure& time = m_shutter->timeExposure();
    // Time exposures and movies share one record badge, shown and hidden through the same two
    // methods.
    connect(&time, &TimeExposure::exposureStarted, this, &CaptureViewController::showRecordView);
    connect(&time, &TimeExposure::exposureEnded, this, &CaptureViewController::hideRecordView);

    MovieRecorder& movie = m_shutter->movie();
    // The live-view switch is locked from here until startFailed or stopped unlocks it. A new way
    // for a recording to end would have to unlock it too.
    connect(&movie, &MovieRecorder::zoomReset, this, [this] {
        m_liveView->setZoomLabel(0);
        m_bar->setTriggerPicture(QStringLiteral("btn_recording"));
        m_bar->activeButton()->setEnabled(false);
        m_liveView->eventImageView()->focusView()->hide();
    });
    connect(&movie, &MovieRecorder::recordingStarted, this, [this] {
        m_session->setMovieRecording(true);
        m_bar->setManualFocusEnabled(true);
        // The badge follows a little later, and only if the recording still runs: one stopped
        // within 300 ms shows none.
        QTimer::singleShot(300, this, [this] {
            if (m_shutter->movie().state() == MovieRecorder::State::Recording)
                showRecordView();
        });
    });
    // A failed start gives the button and the live-view switch back.
    connect(&movie, &MovieRecorder::startFailed, this, [this] {
        // The session's recording mark needs no undoing here, since only recordingStarted sets it.
        m_bar->setTriggerPicture(QStringLiteral("ico_btn_record_normal"));
        m_bar->activeButton()->setEnabled(true);
        hideRecordView();
    });
    // While recording, the recorder delivers the pictures itself. They draw on the workspace's own
    // frame counter, so each one reaches the pane under a new number.
    connect(&movie, &MovieRecorder::frameReady, this, [this](const QImage& image) {
        m_liveView->setFrame(image, ++m_frameNumber);
        m_liveView->layoutOverlays();
    });
    // The badge and the drawer go as soon as stopping begins; the controls come back only with the
    // stopped signal.
    connect(&movie, &MovieRecorder::stateChanged, this, [this](MovieRecorder::State state) {
        if (state == MovieRecorder::State::Stopping) {
            hideRecordView();
            m_liveView->toolDraw()->close();
        }
    });
    // Takes back what zoomReset and recordingStarted changed, and shows the grid according to the
    // user's setting. Live view is left off afterwards, with the placeholder in the pane.
    connect(&movie, &MovieRecorder::stopped, this, [this] {
        m_session->setMovieRecording(false);
        m_liveView->maskgridsView()->setVisible(ZUNODefaults::grid());
        m_bar->setManualFocusEnabled(false);
        m_bar->activeButton()->setEnabled(true);
        m_liveView->eventImageView()->focusView()->hide();
        m_bar->setTriggerPicture(QStringLiteral("ico_btn_record_normal"));
        m_liveView->showPlaceholder();
        stopLiveView();
    });

    // Every completed chain with a camera may follow a drop, a restart of
    // the box or a sleep: the catch-up finds what the camera wrote meanwhile.
    // A workspace made while connected catches up at once.
    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationConnectStateChanged, m_recovery, [this] {
                if (RunFlags::sharedInstance().currConnStatus() == 2)
                    m_recovery->linkBack();
            });
    if (RunFlags::sharedInstance().currConnStatus() == 2)
        m_recovery->linkBack();

    // An open review moves on to the last file taken; without one the pane is left alone. The
    // strip is reloaded in either case, even if nothing was taken.
    connect(m_intake, &CaptureIntake::finished, this, [this](const QStringList& taken) {
        if (m_isImageViewing && !taken.isEmpty()) {
            // The intake names files as the box does; fromBox() turns such a name into the form
            // the captures are looked up by.
            if (auto newest = ZUNODataManager::sharedInstance().captureWithCaptureID(
                    CardEntry::fromBox(taken.last()))) {
                openReview(*newest); // as a click would: not while one loads
            }
        }
        reloadThumbView();
    });
    // An entry that is no longer among the stored captures is ignored.
    connect(m_thumbView, &ReviewStrip::entryChosen, this, [this](const QString& entry) {
        if (auto capture =
                ZUNODataManager::sharedInstance().captureWithCaptureID(CardEntry::fromBox(entry)))
            openReview(*capture);
    });
}

// Only starts the read. The number arrives through the counted signal, which buildShutterViews()
// connected to the bar.
void CaptureViewController::cameraBurstNumber() {
    m_burst->read();
}

void CaptureViewController::attachModeMonitor(ModeMonitor* monitor) {
    // Attaching the same monitor again does nothing, so its signals are never connected twice.
    if (!monitor || m_monitor == monitor)
        return;
    // The old monitor's signals no longer reach the workspace, so two monitors cannot both set the
    // flags.
    if (m_monitor)
        disconnect(m_monitor, nullptr, this, nullptr);
    m_monitor = monitor;
    // Keeps the four flags that shutterContext() passes on with each press and release.
    const auto apply = [this](const ModeFlags& flags) {
        ShutterRule::Flags shutter;
        shutter.isBulb = flags.isBulb;
        shutter.isTime = flags.isTime;
        shutter.isContinuous = flags.isContinuous;
        shutter.isMovie = flags.isMovie;
        m_cameraFlags = shutter;
    };
    // The signal tells only of later changes, so the present flags are taken over at once.
    apply(monitor->flags());
    connect(monitor, &ModeMonitor::modeFlagsChanged, this, apply);
    // Showing means asking the camera for the number first; hiding needs no question.
    connect(monitor, &ModeMonitor::burstLabelRequested, this, [this](bool show) {
        if (show)
            cameraBurstNumber();
        else
            m_bar->burstLabel()->hide();
    });
    connect(monitor, &ModeMonitor::shutterButtonImageChanged, this, [this](const QString& image) {
        // A held shutter keeps its pressed picture until released.
        if (!m_shutter->shootingButtonDown() && !m_shutter->movie().videoRecording())
            m_bar->setTriggerPicture(image);
    });
    // The other direction: the monitor is told when a time exposure or a movie runs. With the
    // monitor as context, these connections end when it is destroyed.
    connect(&m_shutter->timeExposure(), &TimeExposure::stateChanged, monitor, [this] {
        if (m_monitor)
            m_monitor->setTiming(m_shutter->timeExposure().timing());
    });
    connect(&m_shutter->movie(), &MovieRecorder::stateChanged, monitor, [this] {
        if (m_monitor)
            m_monitor->setVideoRecording(m_shutter->movie().videoRecording());
    });
}

// A fresh snapshot for every press and release. Settings changed while the shutter is held
// therefore reach the release, and the shutter control needs no access to the workspace.
ShutterControl::Context CaptureViewController::shutterContext() const {
    ShutterControl::Context context;
    context.featureMode = AppState::sharedInstance().featureMode();
    context.flags = m_cameraFlags;
    context.canon = CameraConfigModel::isCanon();
    context.liveViewOn = isActivating();
    context.needStopLiveView = needStopLiveViewForCapture();
    context.liveViewZoom = ZUNODefaults::liveViewZoom();
    context.afMode = ZUNODefaults::afMode();
    return context;
}

// The space bar does not pass through the button widget, so a disabled button has to be respected
// here for every source.
void CaptureViewController::shutterPress(ShutterRule::Source source) {
    if (!m_bar->triggerButton()->isEnabled())
        return;
    m_shutter->press(shutterContext(), source);
}

void CaptureViewController::shutterRelease(ShutterRule::Source source) {
    // A press taken while enabled is always released, so that its branch ends.
    m_shutter->release(shutterContext(), source);
}

// --- Space bar -----------------------------------------------------------

// While the page is shown: the space bar and the camera's new-file events.
void CaptureViewController::setSpaceKeyActive(bool active) {
    // Without this check a second activation would connect the camera event twice, and each event
    // would then be fetched twice.
    if (m_spaceKeyActive == active)
        return;
    m_spaceKeyActive = active;
    if (active) {
        // Installed on the application, so the keys are seen whichever widget has the focus;
        // spaceKeyEvent() then sorts out the ones that are not meant for the page.
        qApp->installEventFilter(this);
        m_eventObserver = connect(NotificationCenter::sharedInstance(),
                                  &NotificationCenter::ZUNOCameraEventDidchangeNotification, this,
                                  &CaptureViewController::cameraEventDidchangeNotification);
    } else {
        qApp->removeEventFilter(this);
        disconnect(m_eventObserver);
        // Once the filter is gone the key's release will not be seen. A space bar still held is
        // therefore released here, or the shutter would stay pressed.
        if (m_spaceDown) {
            m_spaceDown = false;
            shutterRelease(ShutterRule::Source::Space);
        }
    }
}

// Decides on one key event from the application-wide filter. True means the key is used up, false
// leaves it to whoever else wants it, so each check that does not apply returns false.
bool CaptureViewController::spaceKeyEvent(QObject* watched, QEvent* event) {
    if (!m_spaceKeyActive)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    // A review key, as photographers' editors have them: without Ctrl or Alt,
    // which the window's own keys use.
    const bool mark =
        code >= Qt::Key_1 && code <= Qt::Key_9 &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (code != Qt::Key_Space && code != Qt::Key_Left && code != Qt::Key_Right &&
        code != Qt::Key_Escape && !mark)
        return false;
    // Only keys meant for this page's window, and never typing.
    auto* target = qobject_cast<QWidget*>(watched);
    // The filter also sees events for objects that are not widgets, such as the native window, and
    // for dialogs. Both are left out, as is everything while the page is hidden.
    if (!target || !isVisible() || target->window() != window())
        return false;
    // The focused widget is asked, not the watched one, because the focus decides where typing
    // ends up.
    if (takesText(QApplication::focusWidget()))
        return false;
    // The key codes of the digits follow one another, so Key_7 minus Key_0 gives 7. Only the first
    // press marks; without a review the digit is passed on.
    if (mark)
        return type == QEvent::KeyPress && !key->isAutoRepeat() && markReviewed(code - Qt::Key_0);
    if (code == Qt::Key_Escape) {
        // Escape stops a running program as its button does.
        if (!runningProgram())
            return false;
        // Repeats and the release are used up as well while a program runs, but only the first
        // press stops it.
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            stopRunningProgram();
        return true;
    }
    if (code != Qt::Key_Space) {
        // Each arrow drives as the button on its side does: "<" (nearer) is
        // on the left, ">" (farther) on the right. A held key steps again as
        // it repeats.
        const bool nearer = code == Qt::Key_Left;
        MouseDownUpButton* button = nearer ? m_bar->nearerButton() : m_bar->farerButton();
        // Repeats are let through on purpose, while the release only gets swallowed.
        if (type == QEvent::KeyPress && button->isEnabled())
            manualFocus(nearer);
        // With the button disabled the arrow is passed on, so it can still move through a list,
        // for example.
        return button->isEnabled();
    }
    // A held key sends repeated presses and releases; acting on them would fire the shutter again
    // and again.
    if (key->isAutoRepeat())
        return true; // held down: only the first press acts
    if (type == QEvent::KeyPress) {
        // m_spaceDown records that a press was really taken. If the button is disabled the flag
        // stays false, and the key's release then does nothing.
        if (!m_spaceDown && m_bar->triggerButton()->isEnabled()) {
            m_spaceDown = true;
            shutterPress(ShutterRule::Source::Space);
        }
    } else if (m_spaceDown) {
        // Follows the press, not the button: if the button was disabled in the meantime, the
        // release still goes out.
        m_spaceDown = false;
        shutterRelease(ShutterRule::Source::Space);
    }
    // Used up even when no picture is taken, because a focused button would otherwise treat Space
    // as a click.
    return true;
}

// --- Events, strip and review ------------------------------------------------

void CaptureViewController::cameraEventDidchangeNotification() {
    // Only starts the fetch; the strip and an open review follow from the intake's finished
    // signal.
    m_intake->fetchEvents();
}

// During a movie the badge waits for a picture to lie over, looking again every 300 ms. If the
// first call comes 300 ms after the start and the first frame at 700 ms, the checks at 300 and 600
// ms find nothing and the one at 900 ms shows the badge. A time exposure does not wait.
void CaptureViewController::showRecordView() {
    if (!m_liveView->hasFrame() && m_liveView->still().isNull() &&
        m_shutter->movie().state() == MovieRecorder::State::Recording) {
        QTimer::singleShot(300, this, [this] {
            // Ends the chain of retries: once the recorder leaves the Recording state, no further
            // timer is started.
            if (m_shutter->movie().state() == MovieRecorder::State::Recording)
                showRecordView();
        });
        return;
    }
    m_review->showRecordBadge();
}

// A retry still waiting need not be cancelled, as it checks the recorder's state before it shows
// anything.
void CaptureViewController::hideRecordView() {
    m_review->hideRecordBadge();
}
