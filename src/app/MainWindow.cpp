/*
 * Builds the main window and carries control between the toolbar, the menus, the workspace page
 * and the connection screen. The constructor makes the toolbar and menus; initMainScreen() must
 * run before there is a property panel or a page. Toolbar segments and View menu items meet in
 * changeSegmentedControl(), which may hold a change back while a program runs, and showPage() then
 * replaces the page. Panel clicks, spinner placement and window state are kept in step through a
 * few flags and event handlers. Closing the window goes through closeEvent(), which also asks
 * about a running program.
 */
#include "app/MainWindow.h"

#include "app/CaptureWorkspacePage.h"
#include "app/FeaturePopover.h"
#include "app/SegmentedControl.h"
#include "app/WorkspacePages.h"
#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "core/AppState.h"
#include "core/FeatureModes.h"
#include "programs/ShootingProgram.h"
#include "screens/album/AlbumViewController.h"
#include "screens/box/ConnectViewController.h"
#include "screens/box/SettingsViewController.h"
#include "screens/capture/CaptureViewController.h"
#include "screens/capture/SessionSheet.h"
#include "screens/programs/MasterViewController.h"
#include "session/ActiveSession.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/SheetAlert.h"
#include "widgets/SpinnerView.h"
#include "widgets/SplitViewController.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {
constexpr int kToolbarIconExtent = 28;
// Shown on the mode button whenever setConnectionState() disables it.
constexpr const char* kUnknownModeImage = "ico_mode_unknown_blue";

QToolButton* toolbarButton(const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIconSize(QSize(kToolbarIconExtent, kToolbarIconExtent));
    button->setAutoRaise(true);
    return button;
}

// One spacer stands on each side of the segmented control. They share the spare width, which keeps
// the control between the panel button and the buttons at the right.
QWidget* expandingSpacer(QWidget* parent) {
    auto* spacer = new QWidget(parent);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}
} // namespace

// The order matters: buildMenus() uses the connection button and segments made by buildToolbar(),
// and connectStatusDidChange() needs the connection action made by buildMenus(). The direct call
// at the end shows the present status without waiting for the first notification.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("ZUNO Remote"));
    setMinimumSize(900, 600);
    resize(1180, 760);
    m_session = std::make_unique<ActiveSession>(ZUNOFileManager::sharedInstance());
    m_session->restore();
    buildToolbar();
    buildMenus();
    setConnectionState(ZunoTexts::localized("No ZUNO Remote"), false);
    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationConnectStateChanged, this,
            &MainWindow::connectStatusDidChange);
    connectStatusDidChange();
}

// Defined here, where ActiveSession is a complete type, because the std::unique_ptr that owns it
// needs that to delete it.
MainWindow::~MainWindow() = default;

// Each request makes a new sheet that deletes itself when closed. The choice comes back through
// the chosen signal, straight to the active session.
void MainWindow::openSessionSheet() {
    auto* sheet = new SessionSheet(m_session->store(), ZUNODefaults::cameraModel(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &SessionSheet::chosen, m_session.get(), &ActiveSession::use);
    sheet->open();
}

void MainWindow::buildToolbar() {
    m_toolbar = addToolBar(QStringLiteral("toolbar"));
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // With this action disabled and the context menu off, the user has no standard way to hide the
    // toolbar, which holds the page switch and the connection button.
    m_toolbar->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    m_panelButton = toolbarButton(QStringLiteral("panelToggle"), m_toolbar);
    m_panelButton->setIcon(ZunoIcons::icon(QStringLiteral("ico_sidebar")));
    m_panelButton->setToolTip(ZunoTexts::localized("Property Panel Menu"));
    m_panelButton->setAccessibleName(m_panelButton->toolTip());
    connect(m_panelButton, &QToolButton::clicked, this, &MainWindow::collapseSplitView);
    m_toolbar->addWidget(m_panelButton);
    m_toolbar->addWidget(expandingSpacer(m_toolbar));

    m_segments =
        new SegmentedControl({ZunoTexts::localized("Capture"), ZunoTexts::localized("Album"),
                              ZunoTexts::localized("Preferences")},
                             m_toolbar);
    m_segments->setObjectName(QStringLiteral("segmentedControl"));
    for (int segment = 0; segment < WorkspacePages::SegmentCount; ++segment) {
        const bool available = WorkspacePages::isAvailable(segment);
        m_segments->setSegmentEnabled(segment, available);
        if (!available)
            m_segments->segment(segment)->setToolTip(ZunoTexts::localized("View Unavailable"));
    }
    connect(m_segments, &SegmentedControl::segmentClicked, this,
            &MainWindow::changeSegmentedControl);
    m_toolbar->addWidget(m_segments);
    m_toolbar->addWidget(expandingSpacer(m_toolbar));

    m_modeButton = toolbarButton(QStringLiteral("barCameraMode"), m_toolbar);
    m_modeButton->setToolTip(ZunoTexts::localized("Shooting Mode"));
    m_modeButton->setAccessibleName(m_modeButton->toolTip());
    m_toolbar->addWidget(m_modeButton);

    m_featureButton = toolbarButton(QStringLiteral("barFeatureMode"), m_toolbar);
    m_featureButton->setToolTip(ZunoTexts::localized("Feature Mode"));
    m_featureButton->setAccessibleName(m_featureButton->toolTip());
    connect(m_featureButton, &QToolButton::clicked, this, &MainWindow::popFeatureModeView);
    m_toolbar->addWidget(m_featureButton);
    // An image name may be absent for a mode; the button then gets an empty name.
    // featureModeDidChanged() differs and keeps the old icon in that case.
    setFeatureImage(FeatureModes::imageFor(FeatureModes::kSingle).value_or(QString()));

    m_connectionButton = toolbarButton(QStringLiteral("connectionButton"), m_toolbar);
    m_connectionButton->setToolTip(ZunoTexts::localized("Connection Menu"));
    m_toolbar->addWidget(m_connectionButton);
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(ZunoTexts::localized("File Menu"));
    m_connectionAction = file->addAction(ZunoTexts::localized("Connection Menu"));
    m_connectionAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(m_connectionAction, &QAction::triggered, this, [this] { showConnectionScreen(); });
    // The button takes its icon, text and tooltip from the action from here on, and a click on it
    // triggers the action. That is why connectStatusDidChange() sets the icon on the action and
    // not on the button.
    m_connectionButton->setDefaultAction(m_connectionAction);
    file->addSeparator();
    QAction* close = file->addAction(ZunoTexts::localized("Close Window Menu"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    QAction* quit = file->addAction(ZunoTexts::localized("Quit Menu"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    // Also from the connection window.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    // Quitting closes the window and does not end the application directly, so that closeEvent()
    // can still ask about a running program.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(ZunoTexts::localized("View Menu"));
    const char* const segmentKeys[] = {"Capture", "Album", "Preferences"};
    // Both arrays are indexed by segment, in the order of the toolbar's segments. A new segment
    // needs an entry in each, or the loop below reads past their end.
    const Qt::Key keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3};
    for (int segment = 0; segment < WorkspacePages::SegmentCount; ++segment) {
        QAction* action = view->addAction(ZunoTexts::localized(segmentKeys[segment]));
        action->setShortcut(QKeySequence(Qt::CTRL | keys[segment]));
        action->setEnabled(WorkspacePages::isAvailable(segment));
        // The switch is moved first and the page second. If changeSegmentedControl() holds the
        // change back, it sets the switch to the page still shown.
        connect(action, &QAction::triggered, this, [this, segment] {
            m_segments->setSelectedSegment(segment);
            changeSegmentedControl(segment);
        });
        m_viewActions << action;
    }
    view->addSeparator();
    m_panelAction = view->addAction(ZunoTexts::localized("Property Panel Menu"));
    m_panelAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(m_panelAction, &QAction::triggered, this, &MainWindow::collapseSplitView);

    // Every action of the pages has a menu item, so that its key is shown
    // and it can be reached without a mouse (docs/keys.md).
    QMenu* capture = menuBar()->addMenu(ZunoTexts::localized("Capture Menu"));
    capture->setObjectName(QStringLiteral("captureMenu"));
    // Adds one entry to the Capture menu. The last parameter is generic so that both a lambda and
    // a MainWindow member function can be connected.
    const auto item = [this, capture](const char* key, const QKeySequence& keys, auto action) {
        QAction* added = capture->addAction(ZunoTexts::localized(key));
        added->setShortcut(keys);
        connect(added, &QAction::triggered, this, action);
        return added;
    };
    // Acts on the capture workspace while its page is shown.
    using WorkspaceAction = bool (CaptureViewController::*)();
    const auto workspaceItem = [this, item](const char* key, const QKeySequence& keys,
                                            WorkspaceAction action) {
        // Page and workspace are looked up at each trigger and not when the menu is built, since
        // the menu exists before initMainScreen() makes the first page. On another page the key
        // does nothing. The action's bool result is dropped.
        item(key, keys, [this, action] {
            if (!qobject_cast<CaptureWorkspacePage*>(m_page.data()))
                return;
            if (CaptureViewController* workspace = CaptureViewController::workspaceFor(this))
                (workspace->*action)();
        });
    };
    workspaceItem("Live View Menu", QKeySequence(Qt::CTRL | Qt::Key_L),
                  &CaptureViewController::menuToggleLiveView);
    workspaceItem("Autofocus Menu", QKeySequence(Qt::CTRL | Qt::Key_F),
                  &CaptureViewController::menuAutofocus);
    capture->addSeparator();
    workspaceItem("Start Program Menu", QKeySequence(Qt::CTRL | Qt::Key_R),
                  &CaptureViewController::menuStartProgram);
    workspaceItem("Stop Program Menu", QKeySequence(Qt::CTRL | Qt::Key_Period),
                  &CaptureViewController::stopRunningProgram);
    capture->addSeparator();
    // Does nothing unless the album is the page shown, as the cast then gives null.
    item("EXIF Menu", QKeySequence(Qt::CTRL | Qt::Key_I), [this] {
        if (auto* album = qobject_cast<AlbumViewController*>(m_page.data()))
            album->exifButtonClickAction();
    });
    item("Session Menu", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         &MainWindow::openSessionSheet);

    QMenu* window = menuBar()->addMenu(ZunoTexts::localized("Window Menu"));
    QAction* minimize = window->addAction(ZunoTexts::localized("Minimize Menu"));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(minimize, &QAction::triggered, this, &QWidget::showMinimized);
    // Both checked while in their state, so the menu says which one it is.
    m_maximizeAction = window->addAction(ZunoTexts::localized("Zoom Menu"));
    m_maximizeAction->setCheckable(true);
    // Connected to triggered and not to toggled: changeEvent() calls setChecked() to follow the
    // window, which emits toggled but not triggered, so the window's state is not set a second
    // time from there.
    connect(m_maximizeAction, &QAction::triggered, this,
            [this](bool on) { on ? showMaximized() : showNormal(); });
    m_fullScreenAction = window->addAction(ZunoTexts::localized("Full Screen Menu"));
    m_fullScreenAction->setShortcuts(fullScreenKeys());
    m_fullScreenAction->setCheckable(true);
    connect(m_fullScreenAction, &QAction::triggered, this,
            [this](bool on) { on ? showFullScreen() : showNormal(); });
    // Escape leaves full screen, as everywhere else; only then is it taken.
    m_leaveFullScreen = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Stays off until changeEvent() sees full screen. An enabled window shortcut would take Escape
    // from the other widgets of the window.
    m_leaveFullScreen->setEnabled(false);
    connect(m_leaveFullScreen, &QShortcut::activated, this, &QWidget::showNormal);

    QMenu* help = menuBar()->addMenu(ZunoTexts::localized("Help Menu"));
    QAction* about = help->addAction(ZunoTexts::localized("About Menu"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox* box =
            SheetAlert::open(this, this, ZunoTexts::localized("About Menu"),
                             ZunoTexts::localized(QStringLiteral("About Text"),
                                                  {QApplication::applicationVersion()}),
                             QString(), ZunoTexts::localized("OK"), QString(), {});
        box->setIconPixmap(
            ZunoIcons::pixmap(QStringLiteral("app_icon"), 64, box->devicePixelRatioF()));
        // The window's dark theme, also where a platform theme has light
        // palettes of its own for message boxes and their labels.
        box->setPalette(ZunoStyle::palette());
        // Set on each child as well, because a palette the platform gives to a widget class wins
        // over one inherited from the parent.
        for (QWidget* child : box->findChildren<QWidget*>())
            child->setPalette(ZunoStyle::palette());
    });
    QAction* aboutQt = help->addAction(ZunoTexts::localized("About Qt Menu"));
    aboutQt->setMenuRole(QAction::AboutQtRole);
    connect(aboutQt, &QAction::triggered, qApp, &QApplication::aboutQt);
}

// Builds the content view afresh and shows the capture page. It can run again: the old central
// widget is deleted with everything in it, and the pointers into it are cleared before anything
// new is made. On the first run there is no central widget, and deleting null does nothing.
void MainWindow::initMainScreen() {
    m_toolbar->show();
    delete takeCentralWidget();
    m_page = nullptr;
    m_progress = nullptr; // goes with the content view
    m_inner = nullptr;

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("contentView"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    m_split = new SplitViewController(Qt::Horizontal, content);
    m_split->setObjectName(QStringLiteral("splitViewController"));
    m_panel = new MasterViewController(m_split);
    m_split->addFixedPane(m_panel, kPanelWidth);

    // The outer split view holds the panel as pane 0 and this one as pane 1. Pages come and go in
    // the inner one, so changing the page leaves the panel alone.
    m_inner = new SplitViewController(Qt::Horizontal, m_split);
    m_inner->setObjectName(QStringLiteral("innerSplitView"));
    m_inner->setHandleWidth(1);
    m_split->addPane(m_inner, 0, QWIDGETSIZE_MAX, false);
    // Pane 1, the workspace, takes the width gained when the window grows.
    m_split->setStretchFactor(1, 1);
    layout->addWidget(m_split);
    setCentralWidget(content);

    connect(m_split, &SplitViewController::collapseFinished, this, [this] {
        m_animateIsComplete = true;
        // A click during the animation flipped the flag again: follow it, so
        // that the flag always says what the panel will look like.
        if (m_split->isPaneCollapsed(0) == m_leftToolViewIsShowing)
            animatePanel();
    });

    // No page is shown yet; showPage() records the new one.
    m_segmentSelectedIndex = -1;
    m_segments->setSelectedSegment(WorkspacePages::Capture);
    showPage(WorkspacePages::Capture);
    // The workspace gets a plain pointer; the window keeps ownership of the session.
    CaptureViewController::workspaceFor(this)->setActiveSession(m_session.get());
}

// Handles a click on a segment as well as a View menu item. Choosing the page already shown
// returns at once, so it is not rebuilt. An unavailable segment puts the switch back.
void MainWindow::changeSegmentedControl(int segment) {
    if (segment == m_segmentSelectedIndex)
        return;
    if (!WorkspacePages::isAvailable(segment)) {
        m_segments->setSelectedSegment(m_segmentSelectedIndex);
        return;
    }
    CaptureViewController* workspace = CaptureViewController::workspaceFor(this);
    // Reads the confirmation and clears it in one step, so that it covers a single change of page.
    // The next attempt to leave during a program asks again.
    const bool leaveConfirmed = std::exchange(m_pageLeaveConfirmed, false);
    if (m_segmentSelectedIndex == WorkspacePages::Capture && !leaveConfirmed &&
        workspace->runningProgram()) {
        // Leaving the page while a series runs asks first.
        m_segments->setSelectedSegment(m_segmentSelectedIndex);
        // The change is given up for now and repeated from the callback. With a series running, a
        // click on Album sets the switch back to Capture and asks; if the program was stopped, the
        // flag is set and this method runs again, now passing the test above. If not, the capture
        // page simply stays.
        workspace->confirmProgramStop(CaptureViewController::ProgramLeave::Immediately,
                                      CaptureViewController::LeaveCause::OtherPage,
                                      [this, segment](bool stopped) {
                                          if (!stopped)
                                              return;
                                          m_pageLeaveConfirmed = true;
                                          m_segments->setSelectedSegment(segment);
                                          changeSegmentedControl(segment);
                                      });
        return;
    }
    // Changes the picture on the button but not the mode kept in AppState.
    setFeatureImage(FeatureModes::imageFor(FeatureModes::kSingle).value_or(QString()));
    // However the page was chosen, the switch says which one is shown.
    m_segments->setSelectedSegment(segment);
    showPage(segment);
}

void MainWindow::showPage(int segment) {
    // Changing a live-view aid in the preferences must not end live view.
    if (segment == WorkspacePages::Preferences && m_segmentSelectedIndex == WorkspacePages::Capture)
        CaptureViewController::workspaceFor(this)->keepLiveViewForVisit();
    // Set after the test above, which needs the index of the page being left, and before
    // centreProgressIndicator(), which chooses the spinner's size and place by the new one.
    m_segmentSelectedIndex = segment;
    m_inner->removeAllPanes();
    m_page = WorkspacePages::create(segment, m_inner);
    // Without a page the workspace stays empty, although the index already names the segment. No
    // signals are connected and captureWorkspaceLoaded is not sent.
    if (!m_page)
        return;
    m_page->setAutoFillBackground(true);
    m_inner->addPane(m_page, 0, QWIDGETSIZE_MAX, false);
    centreProgressIndicator();
    if (m_progress)
        m_progress->raise();

    if (auto* settings = qobject_cast<SettingsViewController*>(m_page)) {
        // Connected anew for each page, because every change creates another settings object. The
        // page itself is passed on as the widget the request came from.
        connect(settings, &SettingsViewController::networkRequested, this,
                [this, settings] { Q_EMIT networkScreenRequested(settings); });
        connect(settings, &SettingsViewController::firmwareUpdateRequested, this,
                [this, settings] { Q_EMIT firmwareUpdateRequested(settings, true); });
    }
    if (auto* capture = qobject_cast<CaptureWorkspacePage*>(m_page))
        connect(capture, &CaptureWorkspacePage::connectionScreenRequested, this,
                [this] { showConnectionScreen(); });
    // Sent last, when the page is in place and its signals are connected. During initMainScreen()
    // this comes before the workspace is given the active session, so a directly connected slot
    // runs ahead of that.
    if (segment == WorkspacePages::Capture)
        Q_EMIT captureWorkspaceLoaded();
}

// Gives null for a segment outside the list.
QAction* MainWindow::viewAction(int segment) const {
    return m_viewActions.value(segment);
}

// Made on first use and then kept, so its signals are connected once.
FeaturePopover* MainWindow::popover() {
    if (!m_popover) {
        m_popover = new FeaturePopover(this);
        connect(m_popover, &FeaturePopover::featureModeDidChanged, this,
                &MainWindow::featureModeDidChanged);
        connect(m_popover, &FeaturePopover::popoverDidClose, this, &MainWindow::popoverDidClose);
    }
    return m_popover;
}

void MainWindow::popFeatureModeView() {
    FeaturePopover* picker = popover();
    // The picker is reused, so its mark is set from AppState at each opening and does not depend
    // on what was clicked last.
    picker->setChosenMode(AppState::sharedInstance().featureMode());
    picker->popUpBelow(m_featureButton);
    picker->featureEnableCheck();
}

void MainWindow::featureModeDidChanged(long number) {
    if (number == 0)
        return;
    // Stored before the picker is closed below: popoverDidClose() reads the mode from AppState to
    // announce it, and would send the previous one if the order were reversed.
    AppState::sharedInstance().setFeatureMode(number);
    if (const auto image = FeatureModes::imageFor(number))
        setFeatureImage(*image);
    if (m_popover && m_popover->isVisible())
        m_popover->close();
}

// Announces the current mode when the picker closes. The mode is not compared with the earlier
// one, so closing without a choice sends the same mode again.
void MainWindow::popoverDidClose() {
    Q_EMIT NotificationCenter::sharedInstance()->ZUNOFEATUREMODECHANGED(
        {{QStringLiteral("featuremode"),
          QString::number(AppState::sharedInstance().featureMode())}});
}

// Flips the wanted state at once, but starts an animation only when none is running. A second
// click during a collapse sets the flag back to showing, and the collapseFinished handler then
// expands the panel; after a third click the flag matches the collapsed panel and nothing more
// happens.
void MainWindow::collapseSplitView() {
    m_leftToolViewIsShowing = !m_leftToolViewIsShowing;
    if (m_animateIsComplete)
        animatePanel();
    if (m_leftToolViewIsShowing && m_panel)
        m_panel->reload();
}

void MainWindow::animatePanel() {
    if (!m_split)
        return;
    // Finished again when the split view reports the end of the animation.
    m_animateIsComplete = false;
    // A false result is taken to mean that no animation began, so no collapseFinished would
    // follow. The flag is restored here, or later clicks would flip the wanted state without
    // moving the panel.
    if (!m_split->setPaneCollapsed(0, !m_leftToolViewIsShowing, true))
        m_animateIsComplete = true;
}

// Creates the spinner on first use and returns null before initMainScreen() has built the
// workspace. It starts hidden; showProgressIndicator() makes it visible.
SpinnerView* MainWindow::progressIndicator() {
    if (!m_progress && m_inner && centralWidget()) {
        // Centred on the workspace, not the whole window: the property panel
        // stays readable beside it. A child of the content view, since a
        // splitter takes its children for panes.
        m_progress = new SpinnerView(centralWidget());
        m_progress->setObjectName(QStringLiteral("progressIndicator"));
        m_progress->setLineCount(10);
        m_progress->setLineLength(20);
        m_progress->setLineWidth(5);
        m_progress->setInnerMargin(20);
        m_progress->setColor(Qt::white);
        // An alpha of 153 out of 255 is 60 percent black, so the page shows through.
        m_progress->setBackgroundColor(QColor(0, 0, 0, 153));
        m_progress->setCornerRadius(25);
        // It only shows that something runs; what lies under it stays usable.
        m_progress->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_progress->hide();
        // Lets eventFilter() see when the workspace moves or changes size. The spinner is not
        // inside it and would otherwise stay where it was.
        m_inner->installEventFilter(this);
        centreProgressIndicator();
    }
    return m_progress;
}

void MainWindow::centreProgressIndicator() {
    if (!m_progress || !m_inner)
        return;
    // The spinner is a child of the content view, so the workspace's corner is first converted to
    // that view's coordinates. Without this it would be off by the width of the property panel.
    const QPoint origin = m_inner->mapTo(centralWidget(), QPoint(0, 0));
    // One spinner serves all pages, so both branches set every measure that differs. Otherwise the
    // large lines would remain in the small square after leaving the capture page, or the reverse.
    if (m_segmentSelectedIndex == WorkspacePages::Capture) {
        // The capture page keeps its middle clear for it.
        m_progress->setLineLength(20);
        m_progress->setLineWidth(5);
        m_progress->setInnerMargin(20);
        m_progress->resize(kProgressExtent, kProgressExtent);
        m_progress->move(origin.x() + (m_inner->width() - kProgressExtent) / 2,
                         origin.y() + (m_inner->height() - kProgressExtent) / 2);
        return;
    }
    // Other pages have controls there: a small one in the bottom corner.
    m_progress->setLineLength(7);
    m_progress->setLineWidth(3);
    m_progress->setInnerMargin(7);
    m_progress->resize(kSmallProgressExtent, kSmallProgressExtent);
    // Leaves a gap of 16 pixels to the right and bottom edges of the workspace.
    m_progress->move(origin.x() + m_inner->width() - kSmallProgressExtent - 16,
                     origin.y() + m_inner->height() - kSmallProgressExtent - 16);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The workspace moves when the property panel collapses or expands.
    if (watched == m_inner && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        centreProgressIndicator();
    // The event is just observed and goes on to its receiver as usual.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showProgressIndicator() {
    SpinnerView* spinner = progressIndicator();
    if (!spinner)
        return;
    centreProgressIndicator();
    spinner->raise();
    spinner->show();
}

void MainWindow::removeProgressIndicator() {
    if (m_progress)
        m_progress->hide();
}

bool MainWindow::isProgressIndicatorShown() const {
    // Asks isHidden() and not isVisible(), so that a spinner that was shown still counts while the
    // window itself is not visible.
    return m_progress && !m_progress->isHidden();
}

// May be called before there is a panel, as the constructor does; then just the toolbar changes.
// Disabling also resets the mode icon and its caption, while enabling leaves both until
// setModeImage() and setShootingModeName() are called.
void MainWindow::setConnectionState(const QString& cameraNameText, bool enabled) {
    if (m_panel) {
        m_panel->setCameraName(cameraNameText);
        m_panel->setButtonsEnabled(enabled);
    }
    m_modeButton->setEnabled(enabled);
    if (!enabled) {
        setModeImage(QString::fromLatin1(kUnknownModeImage));
        setShootingModeName(QString());
    }
    m_featureButton->setEnabled(enabled);
}

void MainWindow::setModeImage(const QString& image) {
    m_modeImage = image;
    m_modeButton->setIcon(ZunoIcons::icon(image));
}

// An empty mode and the text "unknown" both give the bare caption; other modes are appended to it
// after a colon.
void MainWindow::setShootingModeName(const QString& mode) {
    // The camera's mode dial in words, next to its icon.
    const QString caption = ZunoTexts::localized("Shooting Mode");
    m_modeButton->setToolTip(mode.isEmpty() || mode == QLatin1String("unknown")
                                 ? caption
                                 : caption + QStringLiteral(": ") + mode);
    // A reader says the mode, as the icon shows it.
    m_modeButton->setAccessibleName(m_modeButton->toolTip());
}

void MainWindow::connectStatusDidChange() {
    // The toolbar's connection button also tells the state at a glance.
    switch (RunFlags::sharedInstance().currConnStatus()) {
    case 2:
        m_connectionImage = QStringLiteral("ico_connection_ready");
        break;
    case 1:
        m_connectionImage = QStringLiteral("ico_connection_nocamera");
        break;
    // Any status other than 1 or 2 gets this image, including values added later.
    default:
        m_connectionImage = QStringLiteral("ico_connection_nobox");
        break;
    }
    // The icon has to be set before the tooltip. A change to the default action makes the button
    // copy the action's properties again, tooltip included, which would wipe out the status text
    // set next.
    m_connectionAction->setIcon(ZunoIcons::icon(m_connectionImage));
    m_connectionButton->setToolTip(ZunoTexts::localized("Connection Menu") + u'\n' +
                                   CaptureWorkspacePage::connectionTextNow());
}

void MainWindow::setFeatureImage(const QString& image) {
    m_featureImage = image;
    m_featureButton->setIcon(ZunoIcons::icon(image));
}

// Opens the connection screen, or brings the open one to the front. The setup runs just for a new
// screen, and since a screen is deleted on closing, address and signals are set again for the next
// one. Returns false if the stored widget is not a ConnectViewController.
bool MainWindow::showConnectionScreen(bool adoptChainOutcome) {
    if (!m_connectionScreen) {
        auto* screen = new ConnectViewController(this);
        // A dialog of the main window: it stays above it and is placed over it.
        screen->setWindowFlags(Qt::Dialog);
        for (const QKeySequence& keys :
             {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
            auto* close = new QShortcut(keys, screen);
            connect(close, &QShortcut::activated, screen, &QWidget::close);
        }
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->setWindowTitle(ZunoTexts::localized("Connection Title"));
        screen->setFixedBoxAddress(m_fixedBoxAddress);
        connect(screen, &ConnectViewController::chainFinished, this,
                &MainWindow::connectionScreenFinished);
        connect(screen, &ConnectViewController::networkRequested, this,
                [this, screen] { Q_EMIT networkScreenRequested(screen); });
        connect(screen, &ConnectViewController::firmwareUpdateRequested, this,
                [this, screen] { Q_EMIT firmwareUpdateRequested(screen, false); });
        m_connectionScreen = screen;
        // Requested before show() below, since it concerns what the screen does when it is shown.
        if (adoptChainOutcome)
            screen->adoptChainOutcomeOnShow();
        // Over the main window, where the user is looking.
        screen->adjustSize();
        // Works on the final size, hence adjustSize() first. With the main window's centre at
        // (700, 500) and a screen of 400 by 300, whose own centre is (199, 149), the top left
        // corner goes to (501, 351).
        screen->move(frameGeometry().center() - screen->rect().center());
    }
    // Asked for while open: the user wants to know now, so look again.
    auto* screen = qobject_cast<ConnectViewController*>(m_connectionScreen.data());
    if (!screen)
        return false;
    // (Not when the chain's outcome is all that is asked for: an open screen
    // has seen that chain's answer already.)
    if (screen->isVisible() && !screen->isRunning() && !adoptChainOutcome)
        screen->frimwareConnect();
    // Comes after the test above: a screen made in this call is still hidden at that point, so it
    // is not told to connect from here.
    screen->show();
    screen->raise();
    screen->activateWindow();
    return true;
}

// Brings the menu's check marks and the Escape shortcut in line with the window's real state, also
// when the window manager changed it. The null test covers state changes that arrive before
// buildMenus() has made the actions.
void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_fullScreenAction)
        return;
    m_fullScreenAction->setChecked(isFullScreen());
    m_maximizeAction->setChecked(isMaximized());
    m_leaveFullScreen->setEnabled(isFullScreen());
}

QList<QKeySequence> MainWindow::fullScreenKeys() {
    // Desktops without a binding of their own get the usual F11.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::FullScreen);
    // F11 is added at the end and only if it is missing, so a platform's own binding stays first,
    // which is the one a menu shows.
    if (!keys.contains(QKeySequence(Qt::Key_F11)))
        keys << QKeySequence(Qt::Key_F11);
    return keys;
}

// Closes without asking the user. A running program is told to stop first and the window closes
// when it ends; if stopping fails, it closes all the same and does not wait further.
void MainWindow::closeOnStopSignal() {
    const auto closeNow = [this] {
        m_closeConfirmed = true;
        close();
    };
    ShootingProgram* program = CaptureViewController::workspaceFor(this)->runningProgram();
    if (!program) {
        closeNow();
        return;
    }
    // Both signals are connected before requestStop(), so an answer given during that call is not
    // missed.
    connect(program, &ShootingProgram::ended, this, closeNow, Qt::SingleShotConnection);
    connect(program, &ShootingProgram::stopFailed, this, closeNow, Qt::SingleShotConnection);
    program->requestStop();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    CaptureViewController* workspace = CaptureViewController::workspaceFor(this);
    // A first attempt to close during a program is refused and turned into a question. If the
    // program was stopped, the callback sets the flag and calls close() again, which then gets
    // past this test. closeOnStopSignal() sets the same flag to skip the question.
    if (!m_closeConfirmed && workspace->runningProgram()) {
        // The camera is put back before the window (and the application) goes.
        event->ignore();
        workspace->confirmProgramStop(CaptureViewController::ProgramLeave::WaitForEnd,
                                      CaptureViewController::LeaveCause::Quitting,
                                      [this](bool stopped) {
                                          if (!stopped)
                                              return;
                                          m_closeConfirmed = true;
                                          close();
                                      });
        return;
    }
    // Sent when the close goes ahead, not for the attempt refused above, and before the base class
    // handles the event.
    Q_EMIT windowWillClose(this);
    QMainWindow::closeEvent(event);
}
