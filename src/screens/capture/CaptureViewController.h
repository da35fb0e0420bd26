#pragma once

#include "base/Clock.h"
#include "base/RunToken.h"
#include "capture/FeatureModeTable.h"
#include "capture/FrameStats.h"
#include "capture/LiveViewAnalysis.h"
#include "capture/LiveViewAutoStart.h"
#include "capture/ShutterControl.h"
#include "frames/FocusModel.h"
#include "screens/capture/LiveViewPane.h"
#include "screens/capture/ReviewStrip.h"
#include "screens/capture/ShutterBar.h"

#include <functional>
#include <optional>

#include <QPointer>
#include <QTimer>
#include <QWidget>

class Autofocus;
class BracketingView;
class BurstNumber;
class FocusDrive;
class FocusPointControl;
class LiveViewZoom;
class OverlayReference;
class MovieModeSwitch;
class BulbView;
class CaptureIntake;
class CaptureRecovery;
class CaptureStatusLine;
class EventPoller;
class FocusStackingView;
class QMessageBox;
class ShootingProgram;
class TimeLapseView;
class DefaultView;
class ReadoutRefresh;
class HistogramPanelView;
class ModeMonitor;
class QBoxLayout;
class StopwatchLabel;
class QLayout;
class QListWidget;
class ReviewOverlay;
class ReviewStrip;
class ActiveSession;
class SessionStatusLabel;
class QListWidgetItem;
class LiveViewAreaView;
class LiveViewPane;
class ShutterBar;
class LiveViewSession;
class MouseDownUpButton;
class PeakingOverlayView;
class ProgramHost;
class QLabel;
class QMouseEvent;
class QPushButton;
class ToolDrawerView;
class ZUNOImageView;
class ZUNOScaleView;

// The capture workspace's live-view part: the live-view area with its
// overlays (focus frame, grid, peaking, clipping, histogram, navigator), the
// live-view switch, autofocus and manual-focus buttons, the zoom label and
// the tool drawer. One per main window for the window's whole life: pages
// come and go, the workspace is shown in each new one (showIn()).
class CaptureViewController : public QWidget {
    Q_OBJECT
public:
    // `clock` times the workspace's timers below the screens (the real one
    // unless a test moves it by hand).
    explicit CaptureViewController(QWidget* parent = nullptr, Clock& clock = Clock::system());
    ~CaptureViewController() override;

    // The window's workspace, made on first use.
    static CaptureViewController* workspaceFor(QWidget* window);
    // Shows the window's workspace over `page` (filling it while a camera is
    // usable; the page's own contents show otherwise) until the page goes.
    static CaptureViewController* showIn(QWidget* page);

    // The page appears and disappears.
    void viewDidAppear();
    void viewWillDisappear();
    // The next page is one the user visits to come back (the preferences):
    // live view is kept while it shows, as with the keep-live-view choice.
    void keepLiveViewForVisit() { m_keepForVisit = true; }

    // The switch pressed (true) or live view stopped by other code (false).
    void activeButtonClickAction(bool withSwitch);
    void liveViewButtonControl();
    void startLiveView();
    void stopLiveView();
    void dezoom();
    void enable();
    void disable();
    bool needStopLiveViewForCapture() const;
    bool isActivating() const;

    // The tool drawer's messages.
    void buttonTag(int tag, int state, long zoom);

    void setupFocusView(const FocusModel& model);
    // A point in the unrotated picture space.
    void socketFocusPositionWithPoint(QPointF point);
    void socketFocusPositionWithPoint(QPointF point, long zoom);
    void autoFocusButtonAction();
    void nearerButtonAction();
    void farerButtonAction();

    // The Capture menu's items: each does what its control does, and
    // nothing while that control is disabled. Returns whether it acted.
    bool menuToggleLiveView();
    bool menuAutofocus();
    // Starts the program of the panel shown, as its shutter press does.
    bool menuStartProgram();

    // The shutter button and the space bar.
    void shutterPress(ShutterRule::Source source);
    void shutterRelease(ShutterRule::Source source);
    // The camera flags as the mode poll last reported them.
    void setCameraFlags(const ShutterRule::Flags& flags) { m_cameraFlags = flags; }
    ShutterRule::Flags cameraFlags() const { return m_cameraFlags; }
    // Follows the mode poll's flags and shutter picture, and tells it when a
    // time exposure or a movie runs.
    void attachModeMonitor(ModeMonitor* monitor);
    // Reads the Nikon burst count and shows it beside the shutter.
    void cameraBurstNumber();
    QLabel* burstLabel() const { return m_bar->burstLabel(); }
    // New files on the camera: fetch and take them in.
    void cameraEventDidchangeNotification();
    // The strip from the catalogue; closes the drawer.
    void reloadThumbView();
    // Opens the review of a capture (a strip click); false when ignored.
    bool openReview(const Capture& capture);
    // The drawer's download and delete, each after its confirmation alert.
    void downloadReviewed();
    void deleteReviewed();
    void showCaptureFailAlert();
    // The EXIF summary of the reviewed capture's full-size file, read with
    // its picture; empty until then.
    QString imageDetail() const;

    // The quick-menu button: shows or hides the quick menu over live view.
    void quickMenuClickAtion();
    // The property panel finished its load: the quick menu may open.
    void propertyLoadFinished();
    ReadoutRefresh* readouts() const { return m_readoutRefresh; }
    QLabel* shutterSpeedLabel() const { return m_shutterSpeedLabel; }
    QLabel* apertureLabel() const { return m_apertureLabel; }
    QLabel* isoLabel() const { return m_isoLabel; }
    QLabel* exposureCompLabel() const { return m_exposureCompLabel; }
    QLabel* batteryImageView() const { return m_batteryImageView; }
    QPushButton* quickmenuButton() const { return m_bar->quickmenuButton(); }
    // The quick menu, made on first use (null before).
    DefaultView* defaultView() const { return m_defaultView; }

    // The feature mode changed (the picker closed): leaves the old program,
    // places the new program's panel over live view.
    void featureModeDidChanged(long mode);
    long featureMode() const { return m_featureMode; }
    // The program panel in use (none when detached).
    QWidget* tempView() const;

    // The program whose series runs, if any.
    ShootingProgram* runningProgram() const;
    // Stops a running program without asking; false when none runs.
    bool stopRunningProgram();
    enum class ProgramLeave { Immediately, WaitForEnd };
    // What the user is about to do, which the question's buttons name.
    enum class LeaveCause { Quitting, OtherPage, OtherProgram };
    // Asks before a running program is left: `decided(true)` once it is
    // stopped (at once, or when it has ended) or when none runs, false when
    // the user keeps it running or it ends by itself while asked.
    void confirmProgramStop(ProgramLeave leave, LeaveCause cause,
                            std::function<void(bool stopped)> decided);
    static constexpr const char* kStopQuestionName = "programStopQuestion";
    // A program's place over live view, made on first use.
    QWidget* programPanel(FeatureModeTable::Panel panel);

    ShutterControl* shutter() const { return m_shutter; }
    CaptureIntake* intake() const { return m_intake; }
    CaptureRecovery* recovery() const { return m_recovery; }
    CaptureStatusLine* statusLine() const { return m_statusLine; }
    MouseDownUpButton* triggerButton() const { return m_bar->triggerButton(); }
    QListWidget* thumbView() const { return m_thumbView; }
    QLabel* captureTitle() const;
    QLabel* detailLabel() const;
    HistogramPanelView* reviewHistogramView() const;
    QWidget* recordView() const;
    StopwatchLabel* timerLabel() const;
    // The elapsed time of a held bulb, a time exposure or a movie, beside
    // the shutter button while one runs.
    StopwatchLabel* shutterTimer() const { return m_bar->shutterTimer(); }
    bool isImageViewing() const { return m_isImageViewing; }
    bool userActivity() const { return m_userActivity; }
    std::optional<Capture> reviewedCapture() const { return m_capture; }
    // The window's session: its news under the strip, and keys 1-9 on a
    // reviewed capture mark its downloaded file's sidecar.
    void setActiveSession(ActiveSession* session);
    SessionStatusLabel* sessionStatus() const { return m_sessionStatus; }
    // Writes the review key's mark (1-5 rating, 6-9 colour label) for the
    // capture reviewed; false when no capture is reviewed.
    bool markReviewed(int key);

    LiveViewSession* session() const { return m_session; }
    LiveViewAnalysis* analysis() const { return m_analysis; }
    LiveViewAreaView* liveView() const { return m_liveView; }
    LiveViewPane* livePane() const { return m_liveView; }
    OverlayReference* overlayReference() const { return m_overlayReference; }
    ZUNOImageView* eventImageView() const { return m_liveView->eventImageView(); }
    ZUNOScaleView* scaleView() const { return m_liveView->scaleView(); }
    PeakingOverlayView* maskgridsView() const { return m_liveView->maskgridsView(); }
    PeakingOverlayView* peakingView() const { return m_liveView->peakingView(); }
    PeakingOverlayView* clippingView() const { return m_liveView->clippingView(); }
    HistogramPanelView* histogramView() const { return m_liveView->histogramView(); }
    ToolDrawerView* toolDraw() const { return m_liveView->toolDraw(); }
    QPushButton* activeButton() const { return m_bar->activeButton(); }
    QPushButton* autofocusButton() const { return m_bar->autofocusButton(); }
    MouseDownUpButton* nearerButton() const { return m_bar->nearerButton(); }
    MouseDownUpButton* farerButton() const { return m_bar->farerButton(); }
    QLabel* labelLiveViewZoom() const { return m_liveView->labelLiveViewZoom(); }
    // Says so while the camera's live-view frames cannot be decoded.
    QLabel* frameProblemLabel() const { return m_liveView->frameProblemLabel(); }
    QLabel* readoutLabel() const { return m_liveView->readoutLabel(); }
    const FrameStats& frameStats() const { return m_stats; }
    FocusModel currentFocusModel() const;
    QPointF savedFocusPoint() const;
    bool needUseSavedFocusPoint() const;
    // Frames analysed and shown since the workspace was made.
    quint64 analysedFrames() const { return m_analysedFrames; }

signals:
    // A frame is on screen with its overlays placed.
    void frameShown(quint64 number);
    // The reviewed picture (thumbnail, then full size) is on screen.
    void reviewShown(bool fullSize);
    // The strip was rebuilt from the catalogue.
    void thumbViewReloaded(int items);
    // The bracketing program was chosen: its panel re-reads the camera.
    void programPanelReload(QWidget* panel);
    // The movie program was refused (camera switch on photo): the feature
    // mode is back to `mode`.
    void featureModeRestored(long mode);
    // The workspace entered this mode by itself (a job found on the box):
    // the picker's button follows.
    void featureModeChosen(long mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The user chose to stop `guarded`: `decided` once it is stopped as
    // `leave` asks.
    void stopThenDecide(const QPointer<ShootingProgram>& guarded, ProgramLeave leave,
                        const std::function<void(bool stopped)>& decided);
    // Shows live view's state on its switch without acting on it.
    void setLiveViewSwitch(bool on);
    void buildShutterViews(QLayout* layout);
    void connectShutter();
    void connectShutterTimer();
    void setSpaceKeyActive(bool active);
    bool spaceKeyEvent(QObject* watched, QEvent* event);
    ShutterControl::Context shutterContext() const;
    void showRecordView();
    void hideRecordView();
    void refreshReviewHistogram();
    // The reviewed file read on the storage worker: its picture at the size
    // shown and its EXIF summary (or nothing when it could not be had).
    void reviewLoaded(const QString& entry, bool loaded, const QImage& picture,
                      const QString& detail);
    void closeReview();
    void placeReviewViews();
    void buildViews();
    void connectActions();
    void addGridView();
    void frameReady(const QImage& image, const FocusModel& focus);
    // `instead`: painted in place of the frame (false colour, the overlay).
    void showFrame(const QImage& image, const FocusModel& focus, quint64 number,
                   const QImage& instead = QImage());
    void placeAids(const AnalysisResult& result);
    void releaseHeldFrame();
    void analysed(const AnalysisResult& result);
    AnalysisNeeds analysisNeeds() const;
    void refreshAids();
    // What the live view says while the overlay is on without a picture.
    QString overlayNote() const;
    // The overlay's reference: the choice stored, else the newest capture.
    void followOverlayReference();
    void chooseOverlayPicture();
    // What part of the whole picture the frames show (zoomed live view).
    QRectF shownPart() const;
    void raisePanels();
    void liveViewStopped();
    void frameFailed();
    void setLiveViewZoom(long step);
    void zoomStepChanged(long step);
    void manualFocus(bool nearer);
    void updateReadout();
    void connectStatusDidChange();
    void buildSetupViews(QBoxLayout* layout);
    void connectSetup();
    void showReadouts();
    void setConnectedControls(bool connected);
    void hideQuickMenu();
    DefaultView* ensureDefaultView();
    void addDefault();
    void addProgramPanel(QWidget* panel);
    void reloadProgramPanel(FeatureModeTable::Panel panel);
    void enterBulbProgram();
    // Asks the box whether it runs a time-lapse job; if so, enters the program.
    void showTimeLapseOnTheBox();
    void leaveBulbProgram();
    void connectPrograms();
    void connectMovieMode();
    void enterMovieMode(long previous);
    void applySuspension();
    void firmwareUploadingChanged(bool uploading);

    LiveViewSession* m_session;
    LiveViewAnalysis* m_analysis;
    OverlayReference* m_overlayReference;
    QString m_newestCapture; // the strip's newest entry, in card order
    Clock& m_clock;
    LiveViewPane* m_liveView = nullptr;
    ShutterBar* m_bar = nullptr;
    QTimer m_readoutTimer;
    FrameStats m_stats;

    quint64 m_frameNumber = 0;
    // The newest frame that waits for its aids drawn over or in place of it
    // (it is shown with the aids computed from it, never with another
    // frame's).
    struct HeldFrame {
        quint64 number = 0;
        QImage image;
        FocusModel focus;
    };
    std::optional<HeldFrame> m_heldFrame;
    FocusModel m_heldFocus; // the focus model that came with the newest frame
    quint64 m_analysedFrames = 0;
    QPointer<QWidget> m_page;
    bool m_windowClosing = false;

    ShutterControl* m_shutter = nullptr;
    CaptureIntake* m_intake = nullptr;
    // After each completed connection chain: what the camera wrote meanwhile.
    CaptureRecovery* m_recovery = nullptr;
    CaptureStatusLine* m_statusLine = nullptr;
    ReviewStrip* m_thumbView = nullptr;
    SessionStatusLabel* m_sessionStatus = nullptr;
    ActiveSession* m_activeSession = nullptr;
    EventPoller* m_eventPoller = nullptr;
    LiveViewAutoStart m_autoStart;
    ReviewOverlay* m_review = nullptr;
    ShutterRule::Flags m_cameraFlags;
    bool m_spaceKeyActive = false;
    bool m_spaceDown = false;
    bool m_isImageViewing = false;
    bool m_userActivity = true;
    bool m_shouldShowCapture = false;
    std::optional<Capture> m_capture;
    QImage m_reviewImage;
    QString m_reviewDetail;
    QMetaObject::Connection m_eventObserver;
    QPointer<ModeMonitor> m_monitor;

    ReadoutRefresh* m_readoutRefresh = nullptr;
    QLabel* m_shutterSpeedLabel = nullptr;
    QLabel* m_apertureLabel = nullptr;
    QLabel* m_isoLabel = nullptr;
    QLabel* m_exposureCompLabel = nullptr;
    QLabel* m_batteryImageView = nullptr;
    DefaultView* m_defaultView = nullptr;
    long m_featureMode = 101;
    ProgramHost* m_programs = nullptr;
    QPointer<QMessageBox> m_stopQuestion;
    bool m_programLeft = false; // the running program was stopped or left to the box
    MovieModeSwitch* m_movieMode = nullptr;
    long m_movieModeLeftFrom = 101; // the mode the wrong-mode alert goes back to
    LiveViewZoom* m_zoom = nullptr;
    Autofocus* m_autofocus = nullptr;
    FocusDrive* m_focusDrive = nullptr;
    FocusPointControl* m_focusPoint = nullptr;
    BurstNumber* m_burst = nullptr;
    bool m_quickMenuReady = false;    // false until the first property load ends
    std::optional<bool> m_lastUsable; // the connection state last followed
    bool m_appeared = false;
    bool m_suspendedAway = false; // live view kept while the page is away
    bool m_keepForVisit = false;  // the next disappearance keeps live view
};
