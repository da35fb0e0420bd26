#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

class ActiveSession;
class FeaturePopover;
class MasterViewController;
class QAction;
class QShortcut;
class QToolButton;
class SegmentedControl;
class SpinnerView;
class SplitViewController;

// The single main window: a toolbar with the view switch, the camera's
// shooting-mode button and the feature-mode button; below it the property
// panel (200 px, collapsible) and the current workspace page.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 200;
    static constexpr int kProgressExtent = 150;
    static constexpr int kSmallProgressExtent = 48;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Builds the window content and shows the capture workspace.
    void initMainScreen();

    // The view switch's action: shows the page of `segment` unless it is
    // shown already or unavailable.
    void changeSegmentedControl(int segment);
    int segmentSelectedIndex() const { return m_segmentSelectedIndex; }
    QWidget* currentPage() const { return m_page; }

    // The feature button's action.
    void popFeatureModeView();
    // A feature mode was chosen (0 is ignored).
    void featureModeDidChanged(long number);
    // Announces the chosen feature mode to the rest of the program.
    void popoverDidClose();
    FeaturePopover* popover();

    // The panel toggle's action.
    void collapseSplitView();
    bool leftToolViewIsShowing() const { return m_leftToolViewIsShowing; }
    bool animateIsComplete() const { return m_animateIsComplete; }

    void showProgressIndicator();
    void removeProgressIndicator();
    SpinnerView* progressIndicator();
    bool isProgressIndicatorShown() const;

    // The outcome of the connection chain: the panel's camera-name text and
    // whether the panel, mode and feature buttons are enabled.
    void setConnectionState(const QString& cameraNameText, bool enabled);
    void setModeImage(const QString& image);
    // The camera's shooting mode as text, for the mode button's tooltip.
    void setShootingModeName(const QString& mode);
    QString modeImage() const { return m_modeImage; }
    QString featureImage() const { return m_featureImage; }

    // Opens (or raises) the connection screen. With `adoptChainOutcome` a
    // newly opened screen shows what the connection chain has just found
    // instead of asking the box again.
    bool showConnectionScreen(bool adoptChainOutcome = false);
    // The connection button's picture for the connection status now.
    QString connectionImage() const { return m_connectionImage; }
    // The box address was given (--box, --demo): the connection screen's
    // refresh keeps it instead of deriving one.
    void setFixedBoxAddress(bool fixed) { m_fixedBoxAddress = fixed; }
    QWidget* connectionScreen() const { return m_connectionScreen; }

    // The tethered session downloads are filed into; the session sheet
    // (Capture menu) changes it.
    ActiveSession* activeSession() const { return m_session.get(); }
    void openSessionSheet();

    MasterViewController* propertyPanel() const { return m_panel; }
    SplitViewController* splitViewController() const { return m_split; }
    SegmentedControl* segmentedControl() const { return m_segments; }
    QToolButton* modeButton() const { return m_modeButton; }
    QToolButton* featureButton() const { return m_featureButton; }
    QAction* viewAction(int segment) const;
    QAction* connectionAction() const { return m_connectionAction; }
    QAction* panelAction() const { return m_panelAction; }
    QAction* fullScreenAction() const { return m_fullScreenAction; }

    // A stop signal (SIGTERM, SIGHUP, ...) arrived: nobody can answer a
    // question, so a running program is stopped as its stop button does and
    // the window closes once the camera is put back (or the stop failed).
    void closeOnStopSignal();

Q_SIGNALS:
    // A capture workspace was created (its set-up starts the mode monitor).
    void captureWorkspaceLoaded();
    void windowWillClose(QWidget* window);
    // A run of the connection screen ended with this outcome (0 no box,
    // 1 no camera, 2 camera connected).
    void connectionScreenFinished(qint64 style);
    // The preferences panel or the connection screen asked for the network
    // screen / the firmware update; `from` is the asking widget.
    void networkScreenRequested(QWidget* from);
    void firmwareUpdateRequested(QWidget* from, bool fromPreferences);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildToolbar();
    void buildMenus();
    void connectStatusDidChange();
    static QList<QKeySequence> fullScreenKeys();
    void setFeatureImage(const QString& image);
    // Collapses or expands the property panel to match leftToolViewIsShowing.
    void animatePanel();
    void showPage(int segment);
    void centreProgressIndicator();

    QToolBar* m_toolbar = nullptr;
    SegmentedControl* m_segments = nullptr;
    QToolButton* m_modeButton = nullptr;
    QToolButton* m_featureButton = nullptr;
    QToolButton* m_panelButton = nullptr;
    QToolButton* m_connectionButton = nullptr;
    QList<QAction*> m_viewActions;
    QAction* m_connectionAction = nullptr;
    QAction* m_panelAction = nullptr;
    QAction* m_fullScreenAction = nullptr;
    QAction* m_maximizeAction = nullptr;
    QShortcut* m_leaveFullScreen = nullptr;

    SplitViewController* m_split = nullptr;
    SplitViewController* m_inner = nullptr;
    MasterViewController* m_panel = nullptr;
    QPointer<QWidget> m_page;
    int m_segmentSelectedIndex = -1;

    FeaturePopover* m_popover = nullptr;
    SpinnerView* m_progress = nullptr;
    QPointer<QWidget> m_connectionScreen;

    bool m_fixedBoxAddress = false;
    bool m_animateIsComplete = true;
    bool m_leftToolViewIsShowing = true;
    QString m_modeImage;
    QString m_featureImage;
    QString m_connectionImage;
    bool m_closeConfirmed = false;
    bool m_pageLeaveConfirmed = false;
    std::unique_ptr<ActiveSession> m_session;
};
