#include "LogCapture.h"
#include "OpenAlerts.h"
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "app/CaptureWorkspacePage.h"
#include "app/FeaturePopover.h"
#include "app/MainWindow.h"
#include "app/SegmentedControl.h"
#include "base/CredentialStore.h"
#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/SavedNetworks.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "capture/LiveViewSession.h"
#include "core/AppState.h"
#include "core/BoxAddress.h"
#include "core/ConnectionChain.h"
#include "core/FeatureEnableRule.h"
#include "core/FeatureModes.h"
#include "link/commands/GetCameraEventSocketClient.h"
#include "link/runner/SocketSemaphore.h"
#include "link/table/CameraConfigModel.h"
#include "programs/TimeLapseProgram.h"
#include "programs/TimedBulbProgram.h"
#include "screens/box/ConnectViewController.h"
#include "screens/capture/CaptureViewController.h"
#include "screens/network/RouterContentVC.h"
#include "screens/programs/BulbView.h"
#include "screens/programs/MasterViewController.h"
#include "screens/programs/TimeLapseView.h"
#include "widgets/SheetAlert.h"
#include "widgets/SpinnerView.h"
#include "widgets/SplitViewController.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void launchOptions_data();
    void launchOptions();
    void demoBoxInsideTheProcess();
    void launchResetsPerRunState_data();
    void launchResetsPerRunState();
    void chainOutcomeIsShown_data();
    void chainOutcomeIsShown();
    void viewSwitchAndShortcuts();
    void preferencesVisitKeepsLiveView();
    void boxGoneFromAWorkingConnectionIsLost();
    void connectionScreenFromTheMenu();
    void connectionScreenAndWindowAgree();
    void reconnectAfterJoinRunsTheChain();
    void featureModeChoice_data();
    void featureModeChoice();
    void pickerButtonPostsItsMode();
    void pickerPlacement_data();
    void pickerPlacement();
    void enableRule_data();
    void enableRule();
    void panelCollapse();
    void windowStatesAndModeTooltip();
    void aboutBoxFollowsTheTheme();
    void closingTheMainWindow();
    void closingAsksWhileAProgramRuns();
    void stopSignalClosesWithoutAsking();
    void launchMovesClearPasswordsIntoTheStore();
    void liveViewAtStartup_data();
    void liveViewAtStartup();
    void liveViewResumesAfterADrop();
    void timeLapseOnTheBoxIsShownAtConnect();
    void quitQuestionStaysLiveThenGivesWay();
    // Last: its successful polls leave the mode command's reply code at 2001,
    // which would make the next run's first (table-less) failure look like a
    // repeat of a success and start no chain.
    void settingsListReload();

private:
    // Only the first poll of a run goes out within a test: it starts the chain.
    static constexpr int kQuietTickMs = 60000;
    // Launches with these options and a mode monitor ticking every `tickMs`.
    AppDelegate* launch(const LaunchOptions& options, int tickMs = kQuietTickMs);
    AppDelegate* launchAgainstBox(int tickMs = kQuietTickMs) {
        LaunchOptions options;
        options.box = m_box.address();
        return launch(options, tickMs);
    }
    void waitForQuiet();
    void screenshot(QWidget* widget, const QString& name);
    // The window, shown against the box, with the bulb program exposing for
    // `seconds`; nothing when a step did not come about.
    BulbView* exposingBulb(MainWindow* window, int seconds);

    // Declared before m_app so that it is destroyed after it: the application never outlives the
    // box it talks to.
    SimulatedBox m_box;
    std::unique_ptr<AppDelegate> m_app;
};

// Runs once, before the first test. The screenshot directory is made here because saving an image
// does not create missing directories, and every screenshot would then fail its test.
void TestMainWindow::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
    QDir().mkpath(QStringLiteral(ZUNO_TEST_OUTPUT_DIR "/screenshots"));
}

// Puts back what one row could leave for the next: the simulated box, the command table, the
// shooting mode and the feature mode. The last three live in singletons and would otherwise carry
// over.
void TestMainWindow::init() {
    m_box.reset(QStringLiteral("canon"));
    // A fresh process has no command table: the first mode poll must fail.
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(QString());
    ZUNOGlobal::sharedInstance().setShootingMode(QString());
    AppState::sharedInstance().setFeatureMode(AppState::kDefaultFeatureMode);
}

// The application goes first, so its monitor cannot start another poll, and only then is the rest
// waited for. The other way round, a poll could begin after the wait and reach into the next row's
// setup.
void TestMainWindow::cleanup() {
    m_app.reset();
    waitForQuiet();
}

// Builds the application and finishes its launch without running the event loop, so a caller can
// inspect the state the launch leaves before any reply arrives. The returned pointer belongs to
// m_app and is valid until cleanup() or an explicit reset. A failed launch is only logged, since
// tests of failure use an AppDelegate of their own.
AppDelegate* TestMainWindow::launch(const LaunchOptions& options, int tickMs) {
    m_app = std::make_unique<AppDelegate>(options, nullptr, tickMs);
    QString error;
    if (!m_app->applicationDidFinishLaunching(&error))
        qWarning() << error;
    // A fixed size keeps geometry checks and screenshots independent of the desktop's default.
    m_app->mainWindow()->resize(1180, 760);
    return m_app.get();
}

void TestMainWindow::waitForQuiet() {
    // Both conditions have to hold at the same moment. qWaitFor handles events between its checks,
    // which is what lets outstanding replies arrive at all.
    QVERIFY(QTest::qWaitFor(
        [] {
            return !ConnectionChain::sharedInstance()->isRunning() &&
                   SocketSemaphore::sharedInstance()->pendingCount() == 0;
        },
        10000));
}

// Shows the widget and handles the pending events once, so that layout and painting are done
// before the picture is taken. Because events are handled here, timers and socket replies may also
// run during a screenshot. An existing picture of the same name is overwritten.
void TestMainWindow::screenshot(QWidget* widget, const QString& name) {
    widget->show();
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(QStringLiteral(ZUNO_TEST_OUTPUT_DIR "/screenshots/") + name +
                                QStringLiteral(".png")));
}

// An absent box is written as an empty string, but an absent demo needs a mark of its own, because
// a bare --demo is valid and yields an empty personality. In the invalid rows the last two columns
// are not compared.
void TestMainWindow::launchOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("demo"); // "-" for no --demo

    QTest::newRow("nothing") << QStringList{} << true << ""
                             << "-";
    QTest::newRow("box with port")
        << QStringList{"--box", "10.0.0.1:11001"} << true << "10.0.0.1:11001"
        << "-";
    QTest::newRow("box=") << QStringList{"--box=192.168.90.1"} << true << "192.168.90.1"
                          << "-";
    QTest::newRow("demo") << QStringList{"--demo"} << true << ""
                          << "";
    QTest::newRow("demo=nikon") << QStringList{"--demo=nikon"} << true << ""
                                << "nikon";
    QTest::newRow("box without address") << QStringList{"--box"} << false << ""
                                         << "-";
    // The port is above 65535, the highest a TCP port can be.
    QTest::newRow("bad port") << QStringList{"--box", "10.0.0.1:99999"} << false << ""
                              << "-";
    // The two options exclude each other: the box is either given or simulated, and a command line
    // asking for both is refused as a whole.
    QTest::newRow("both") << QStringList{"--demo", "--box", "10.0.0.1"} << false << ""
                          << "-";
    QTest::newRow("unknown") << QStringList{"--frobnicate"} << false << ""
                             << "-";
}

// Checks that a parse gives either options or an error text, never both and never neither.
void TestMainWindow::launchOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QFETCH(QString, box);
    QFETCH(QString, demo);
    const auto parsed = LaunchOptions::parse(arguments);
    QCOMPARE(parsed.options.has_value(), valid);
    QCOMPARE(parsed.error.isEmpty(), valid);
    if (!valid)
        return;
    // value_or turns a missing value into the table's mark: {"--demo"} has a personality that is
    // set but empty and compares as "", while {} has none and compares as "-".
    QCOMPARE(parsed.options->box.value_or(QString()), box);
    QCOMPARE(parsed.options->demoPersonality.value_or(QStringLiteral("-")), demo);
    QVERIFY(LaunchOptions::parse({"--help"}).helpRequested);
}

// Covers both ends of the demo option: a known personality starts a simulator within the process
// and connects to it, and an unknown one makes the launch fail with a message that names it.
void TestMainWindow::demoBoxInsideTheProcess() {
    LaunchOptions options;
    options.demoPersonality = QStringLiteral("nikon");
    ConnectionChain* chain = ConnectionChain::sharedInstance();
    // Created before the launch so that the end of the chain cannot be missed.
    QSignalSpy finished(chain, &ConnectionChain::chainFinished);
    AppDelegate* app = launch(options);
    // Its own simulator, not the test's box.
    QVERIFY(app->boxAddress().startsWith(QStringLiteral("127.0.0.1:")));
    QVERIFY(app->boxAddress() != m_box.address());
    QVERIFY(finished.wait(10000));
    // The chain's result is a status: 0 when no box answers, 1 when the box has no camera, 2 when
    // a camera is ready.
    QCOMPARE(finished.first().first().value<long>(), 2L);
    QCOMPARE(app->mainWindow()->propertyPanel()->cameraName(), QStringLiteral("Nikon D750"));
    // The whole run left no request at the test's box, so all of the traffic went to the demo's
    // own simulator.
    QVERIFY(m_box.box()->requestLog().isEmpty());

    LaunchOptions unknown;
    unknown.demoPersonality = QStringLiteral("no such camera");
    // A second application beside m_app, on the stack so that it is gone when the test returns. It
    // never gets as far as a usable window, hence no call to launch().
    AppDelegate failing(unknown);
    QString error;
    QVERIFY(!failing.applicationDidFinishLaunching(&error));
    QVERIFY(error.contains(QStringLiteral("no such camera")));
}

void TestMainWindow::launchResetsPerRunState_data() {
    QTest::addColumn<bool>("givenBox");
    QTest::newRow("given box") << true;
    QTest::newRow("derived address") << false;
}

void TestMainWindow::launchResetsPerRunState() {
    QFETCH(bool, givenBox);
    // What an earlier run left behind.
    RunFlags::sharedInstance().setCurrConnStatus(2);
    ZUNODefaults::setModeSettable(true);
    ZUNODefaults::setMirror(true);
    ZUNODefaults::setRotate(90);
    ZUNODefaults::setImageDownloadPosition(QDir::tempPath());
    ZUNODefaults::setCameraName(QStringLiteral("Nikon"));
    ZUNODefaults::setCameraModel(QStringLiteral("Nikon D750"));
    ZUNODefaults::setIPAddress(QStringLiteral("10.9.9.1"));
    AppState::sharedInstance().setFeatureMode(106);
    AppState::sharedInstance().setIsFirstLoading(false);
    AppState::sharedInstance().setIsLiveViewShow(true);

    LaunchOptions options;
    if (givenBox)
        options.box = m_box.address();
    // The first chain starts during the launch, from the reset state; what
    // it learns may be in before the launch returns.
    struct Seen {
        long status = -1;
        bool modeSettable = true;
        QString cameraName = u"-"_qs, cameraModel = u"-"_qs, address;
    } seen;
    const auto started =
        connect(ConnectionChain::sharedInstance(), &ConnectionChain::chainStarted, this, [&seen] {
            seen = {RunFlags::sharedInstance().currConnStatus(), ZUNODefaults::modeSettable(),
                    ZUNODefaults::cameraName(), ZUNODefaults::cameraModel(),
                    ZUNODefaults::ipAddress()};
        });
    AppDelegate* app = launch(options);
    disconnect(started);

    QCOMPARE(seen.status, 0L);
    QVERIFY(!seen.modeSettable);
    QVERIFY(seen.cameraName.isNull());
    QVERIFY(seen.cameraModel.isNull());
    QCOMPARE(seen.address, givenBox ? m_box.address() : BoxAddress::startupAddress());
    QVERIFY(!ZUNODefaults::mirror());
    QCOMPARE(ZUNODefaults::rotate(), 0);
    QVERIFY(ZUNODefaults::imageDownloadPosition().isEmpty());
    QCOMPARE(ZUNODefaults::ipAddress(), givenBox ? m_box.address() : BoxAddress::startupAddress());
    QCOMPARE(app->boxAddress(), ZUNODefaults::ipAddress());
    QVERIFY(AppState::sharedInstance().isFirstLoading());
    QVERIFY(!AppState::sharedInstance().isLiveViewShow());

    MainWindow* window = app->mainWindow();
    QCOMPARE(AppState::sharedInstance().featureMode(), 101L);
    QCOMPARE(window->featureImage(), QStringLiteral("ico_default"));
    QCOMPARE(window->segmentSelectedIndex(), 0);
    QVERIFY(qobject_cast<CaptureWorkspacePage*>(window->currentPage()));
    QVERIFY(!window->modeButton()->isEnabled());
    QVERIFY(!window->featureButton()->isEnabled());
    QCOMPARE(window->modeImage(), QStringLiteral("ico_mode_unknown_blue"));
    QCOMPARE(window->propertyPanel()->width(), MainWindow::kPanelWidth);
    // The chain and the monitor run.
    QVERIFY(ConnectionChain::sharedInstance()->isRunning());
    QVERIFY(AppState::sharedInstance().modeMonitorProcessing());
    if (!givenBox) {
        m_app.reset();
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    // Detection went out once: the monitor's first poll, failing without a
    // table while the chain ran, started no second one.
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1001"_qs}).size(), 1);
}

// One row for each status the chain can end with, and two for a ready camera. The panel text is
// the camera's name for status 2 and a localized message for the others.
void TestMainWindow::chainOutcomeIsShown_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<long>("status");
    QTest::addColumn<QString>("panelText");

    QTest::newRow("canon") << "canon" << true << 2L << "Canon EOS 80D";
    QTest::newRow("nikon") << "nikon" << true << 2L << "Nikon D750";
    QTest::newRow("nocamera") << "nocamera" << true << 1L << ZunoTexts::localized("No Camera");
    QTest::newRow("unreachable") << "canon" << false << 0L
                                 << ZunoTexts::localized("No ZUNO Remote");
}

void TestMainWindow::chainOutcomeIsShown() {
    QFETCH(QString, personality);
    QFETCH(bool, reachable);
    QFETCH(long, status);
    QFETCH(QString, panelText);

    m_box.reset(personality);
    ConnectionChain* chain = ConnectionChain::sharedInstance();
    QSignalSpy finished(chain, &ConnectionChain::chainFinished);
    bool shownWhileRunning = false;
    bool shownAfterwards = true;
    QRect spinnerGeometry;
    LaunchOptions options;
    // Nothing listens on port 1 of the loopback: the connection is refused.
    options.box = reachable ? m_box.address() : QStringLiteral("127.0.0.1:1");
    MainWindow* window = launch(options)->mainWindow();
    // The chain started while the window was built; the window, made after
    // its start, says it runs.
    QVERIFY(chain->isRunning());
    // Connected after the application's own reactions, so they run first.
    connect(chain, &ConnectionChain::chainFinished, this,
            [&] { shownAfterwards = window && window->isProgressIndicatorShown(); });
    window->show();
    shownWhileRunning = window->isProgressIndicatorShown();
    const QString panelWhileRunning = window->propertyPanel()->cameraName();
    QString pageWhileRunning;
    if (auto* page = qobject_cast<CaptureWorkspacePage*>(window->currentPage()))
        pageWhileRunning = page->connectionText();
    if (shownWhileRunning)
        spinnerGeometry = window->progressIndicator()->geometry();
    if (personality == QLatin1String("canon") && reachable)
        screenshot(window, QStringLiteral("mainwindow-capture-connecting"));
    // (The screenshot lets events run: the chain may have ended meanwhile.)
    QVERIFY(!finished.isEmpty() || finished.wait(10000));
    disconnect(chain, nullptr, this, nullptr);

    QCOMPARE(finished.first().first().value<long>(), status);
    QVERIFY(shownWhileRunning);
    // While it looks, the panel and the workspace both say so.
    QCOMPARE(panelWhileRunning, ZunoTexts::localized("Connecting"));
    QCOMPARE(pageWhileRunning, ZunoTexts::localized(u"Connecting To"_qs, {chain->boxAddress()}));
    QVERIFY(!shownAfterwards);
    QCOMPARE(spinnerGeometry.size(), QSize(150, 150));
    // Centred on the workspace, clear of the property panel.
    auto* workspace = window->findChild<QWidget*>(u"innerSplitView"_qs);
    QVERIFY(workspace);
    // (To the pixel: an odd width has no middle pixel.)
    const QPoint centre = workspace->mapTo(window->centralWidget(), workspace->rect().center());
    QVERIFY((spinnerGeometry.center() - centre).manhattanLength() <= 1);
    QVERIFY(!spinnerGeometry.intersects(window->propertyPanel()->geometry()));
    // The toolbar's connection picture differs for each status.
    const char* const images[] = {"ico_connection_nobox", "ico_connection_nocamera",
                                  "ico_connection_ready"};
    QCOMPARE(window->connectionImage(), QString::fromLatin1(images[status]));

    QCOMPARE(window->propertyPanel()->cameraName(), panelText);
    QCOMPARE(window->propertyPanel()->buttonsEnabled(), status == 2);
    QCOMPARE(window->modeButton()->isEnabled(), status == 2);
    QCOMPARE(window->featureButton()->isEnabled(), status == 2);
    auto* page = qobject_cast<CaptureWorkspacePage*>(window->currentPage());
    QVERIFY(page);
    QCOMPARE(page->connectionText(), CaptureWorkspacePage::connectionTextNow());
    // The toolbar's connection button tells the state too.
    QVERIFY(window->findChild<QToolButton*>(u"connectionButton"_qs)
                ->toolTip()
                .contains(CaptureWorkspacePage::connectionTextNow()));
    // Without a usable camera the page says what to check and offers the
    // connection screen.
    QCOMPARE(page->hintText().isEmpty(), status == 2);
    QCOMPARE(page->connectionButton()->isVisible(), status != 2);
    if (status == 2) {
        QVERIFY(page->connectionText().contains(panelText));
        // The chain announced the shooting mode: the button shows its icon.
        QCOMPARE(window->modeImage(),
                 ZUNOGlobal::shootingModeIcon(ZUNOGlobal::sharedInstance().shootingMode(), true));
    } else {
        QCOMPARE(window->modeImage(), QStringLiteral("ico_mode_unknown_blue"));
    }
    // Without a box the connection screen opens by itself, showing this
    // chain's answer instead of asking the box again.
    QCOMPARE(window->connectionScreen() != nullptr, status == 0);
    if (auto* screen = qobject_cast<ConnectViewController*>(window->connectionScreen())) {
        QVERIFY(!screen->isRunning());
        QCOMPARE(screen->connectStyle(), qint64(ConnectViewController::NoBox));
        QCOMPARE(screen->findChild<QLabel*>(u"cameraModelLabel"_qs)->text(),
                 ZunoTexts::localized("No ZUNO Error"));
        QCOMPARE(SocketSemaphore::sharedInstance()->pendingCount(), 0);
    }
    screenshot(window, QStringLiteral("mainwindow-capture-") + QTest::currentDataTag());
    if (window->connectionScreen())
        window->connectionScreen()->close();
}

// Switches between the views by direct call, by shortcut and by mouse, and checks that the
// selected segment, the page and the toolbar stay in step.
void TestMainWindow::viewSwitchAndShortcuts() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    // Shortcuts are delivered only to an active window, so without this wait the key clicks below
    // could be lost.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);

    SegmentedControl* segments = window->segmentedControl();
    QCOMPARE(segments->segmentCount(), 3);
    QCOMPARE(segments->selectedSegment(), 0);
    QVERIFY(segments->isSegmentEnabled(1));
    QVERIFY(window->viewAction(1)->isEnabled());

    // The segment already shown is not rebuilt.
    QPointer<QWidget> capture = window->currentPage();
    window->changeSegmentedControl(0);
    // Selecting the current segment again has to keep the very same page object, since a rebuild
    // would discard whatever the page holds.
    QCOMPARE(window->currentPage(), capture.data());

    // The feature mode survives a view switch; the button's picture does not.
    window->featureModeDidChanged(106);
    QCOMPARE(window->featureImage(), QStringLiteral("ico_timelapes_active"));

    // The digit is the segment's index plus one: Ctrl+2 selects index 1.
    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(window->segmentSelectedIndex(), 1);
    // Comparing the class name identifies the page without needing its header. QCOMPARE compares
    // the characters of two C strings, not their addresses.
    QCOMPARE(window->currentPage()->metaObject()->className(), "AlbumViewController");
    QVERIFY(capture.isNull()); // the page left is dropped

    // The preferences segment may be disabled. The test then only requires that its menu action is
    // disabled too, so that the shortcut is no way around the segment.
    const bool hasPreferences = segments->isSegmentEnabled(2);
    if (hasPreferences) {
        QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(window->segmentSelectedIndex(), 2);
        QCOMPARE(segments->selectedSegment(), 2);
        QVERIFY(capture.isNull()); // the page left is dropped
        QCOMPARE(window->currentPage()->metaObject()->className(), "SettingsViewController");
        // The picture is back to the default although mode 106 is still stored, so the button's
        // picture cannot be used to read the current mode.
        QCOMPARE(window->featureImage(), QStringLiteral("ico_default"));
        QCOMPARE(AppState::sharedInstance().featureMode(), 106L);
        screenshot(window, QStringLiteral("mainwindow-preferences"));

        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(window->segmentSelectedIndex(), 0);
        QVERIFY(qobject_cast<CaptureWorkspacePage*>(window->currentPage()));
        QVERIFY(window->currentPage() != capture.data());
    } else {
        QVERIFY(!window->viewAction(2)->isEnabled());
    }

    // Clicking the segments does the same as the shortcuts.
    QTest::mouseClick(segments->segment(1), Qt::LeftButton);
    QCOMPARE(window->segmentSelectedIndex(), 1);
    QCOMPARE(segments->selectedSegment(), 1);
    QTest::mouseClick(segments->segment(0), Qt::LeftButton);
    QCOMPARE(window->segmentSelectedIndex(), 0);
    QCOMPARE(segments->selectedSegment(), 0);
    screenshot(window, QStringLiteral("mainwindow-capture-after-switch"));
}

void TestMainWindow::preferencesVisitKeepsLiveView() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    ZUNODefaults::setKeepLiveview(false);
    CaptureViewController* workspace = CaptureViewController::workspaceFor(window);
    QTRY_VERIFY_WITH_TIMEOUT(workspace->isVisible() && workspace->activeButton()->isEnabled(),
                             10000);
    QSignalSpy shown(workspace, &CaptureViewController::frameShown);
    workspace->activeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);

    // To the preferences to change an aid: live view stays on, paused.
    window->changeSegmentedControl(2);
    QCOMPARE(window->currentPage()->metaObject()->className(), "SettingsViewController");
    auto* colorSpace =
        window->currentPage()->findChild<QComboBox*>(QStringLiteral("colorSpaceButton"));
    QVERIFY(colorSpace);
    colorSpace->activated(2);
    QVERIFY(workspace->isActivating());
    QVERIFY(workspace->session()->isSuspended());

    // Back: frames again, without the switch being pressed.
    window->changeSegmentedControl(0);
    QVERIFY(workspace->isActivating());
    QVERIFY(!workspace->session()->isSuspended());
    shown.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
    QVERIFY(workspace->activeButton()->isChecked());
    workspace->activeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!workspace->isActivating(), 10000);
}

void TestMainWindow::boxGoneFromAWorkingConnectionIsLost() {
    RunFlags& flags = RunFlags::sharedInstance();
    NotificationCenter* center = NotificationCenter::sharedInstance();
    const QString notFound = ZunoTexts::localized("No ZUNO Remote");
    const QString lost = ZunoTexts::localized("Box Connection Lost");
    // Never connected: no box was found.
    flags.setCurrConnStatus(0);
    CaptureWorkspacePage page;
    Q_EMIT center->NotificationConnectStateChanged();
    QCOMPARE(page.connectionText(), notFound);
    // Connected, then gone: the connection was lost, and stays so said
    // through the searches that follow.
    flags.setCurrConnStatus(2);
    Q_EMIT center->NotificationConnectStateChanged();
    flags.setCurrConnStatus(0);
    Q_EMIT center->NotificationConnectStateChanged();
    QCOMPARE(page.connectionText(), lost);
    Q_EMIT center->NotificationConnectStateChanged();
    QCOMPARE(page.connectionText(), lost);
    // Back: the camera's state again.
    flags.setCurrConnStatus(1);
    Q_EMIT center->NotificationConnectStateChanged();
    QCOMPARE(page.connectionText(), CaptureWorkspacePage::connectionTextNow());
}

// Opens the connection screen from the menu twice and then from the capture page. After each
// opening the screen's own chain is waited for, because closing it or resetting the box in the
// middle would leave requests under way.
void TestMainWindow::connectionScreenFromTheMenu() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    QVERIFY(window->connectionAction()->isEnabled());
    // With a camera ready the screen does not open by itself.
    QVERIFY(!window->connectionScreen());
    window->connectionAction()->trigger();
    // A QPointer turns null when the screen is deleted, which is how the Escape check further down
    // tells deletion from mere hiding.
    QPointer<QWidget> screen = window->connectionScreen();
    QVERIFY(screen);
    QVERIFY(screen->isVisible());
    QVERIFY(screen->isWindow());
    // Its own identification runs on appearance; let it end before the next
    // test resets the command table.
    QSignalSpy screenDone(screen.data(), SIGNAL(chainFinished(qint64)));
    // The signal is given as text because the screen is held as a plain QWidget. A misspelt or
    // missing signal shows up only at run time, and this check catches it at once instead of after
    // a ten second wait.
    QVERIFY(screenDone.isValid());
    QVERIFY(screenDone.wait(10000));
    // Asked again, the same window comes forward and looks again.
    window->connectionAction()->trigger();
    QCOMPARE(window->connectionScreen(), screen.data());
    QVERIFY(screenDone.wait(10000));
    // Two ends for two appearances: the second request starts one more identification on the same
    // window, not several.
    QCOMPARE(screenDone.count(), 2);
    waitForQuiet();
    // A dialog of the main window, over it; Escape closes it.
    QCOMPARE(screen->windowType(), Qt::Dialog);
    QCOMPARE(screen->parentWidget(), window);
    QVERIFY(window->frameGeometry().contains(screen->frameGeometry().center()));
    QVERIFY(QTest::qWaitForWindowActive(screen));
    QTest::keyClick(screen, Qt::Key_Escape);
    // Escape deletes the screen instead of hiding it, so the next opening builds a new one. The
    // deletion may happen a little later, hence the wait.
    QTRY_VERIFY(screen.isNull());

    // The capture page's button opens it too.
    auto* page = qobject_cast<CaptureWorkspacePage*>(window->currentPage());
    QVERIFY(page);
    QTest::mouseClick(page->connectionButton(), Qt::LeftButton);
    QVERIFY(window->connectionScreen());
    // The old spy watched the screen that is now deleted; the new window needs its own.
    QSignalSpy againDone(window->connectionScreen(), SIGNAL(chainFinished(qint64)));
    QVERIFY(againDone.wait(10000));
    waitForQuiet();
    window->connectionScreen()->close();
}

void TestMainWindow::reconnectAfterJoinRunsTheChain() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    waitForQuiet();
    Q_EMIT window->networkScreenRequested(window);
    QPointer<RouterContentVC> screen = window->findChild<RouterContentVC*>();
    QVERIFY(screen);
    QSignalSpy started(ConnectionChain::sharedInstance(), &ConnectionChain::chainStarted);
    QSignalSpy finished(ConnectionChain::sharedInstance(), &ConnectionChain::chainFinished);
    m_box.box()->clearRequestLog();
    // What the restart alert's "Reconnect" sends once the box has joined.
    Q_EMIT screen->reconnectRequested();
    QCOMPARE(started.count(), 1);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.last().first().value<long>(), 2L);
    // The box was asked again from its detection on, at the address of the run.
    QVERIFY(m_box.loggedRequests().contains(u"1001:0"_qs));
    QCOMPARE(ZUNODefaults::ipAddress(), m_box.address());
    screen->close();
    QTRY_VERIFY(screen.isNull());
    waitForQuiet();
}

// The connection screen and the application can each run a detection, and both must end up showing
// the same state. The test first lets the screen find a camera and then lets the application lose
// it.
void TestMainWindow::connectionScreenAndWindowAgree() {
    // The box is not up yet: every detection goes unanswered.
    QVERIFY(m_box.box()->addFault(u"1001=close-header:0"_qs, false));
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(window->connectionScreen(), 10000);
    auto* screen = qobject_cast<ConnectViewController*>(window->connectionScreen());
    QVERIFY(screen);
    // The screen has to be idle before its button is used, and waitForQuiet() then covers the
    // requests that are not the screen's own.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isRunning(), 10000);
    waitForQuiet();
    QCOMPARE(screen->connectStyle(), qint64(ConnectViewController::NoBox));
    QCOMPARE(RunFlags::sharedInstance().currConnStatus(), 0L);

    // The box comes up; the user refreshes the screen. The window follows.
    m_box.box()->clearFaults();
    QTest::mouseClick(screen->findChild<QPushButton*>(u"btnCameraConnect"_qs), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    // The name is waited for separately from the status, as the panel may be filled only after the
    // status has been set.
    QTRY_COMPARE(window->propertyPanel()->cameraName(), u"Canon EOS 80D"_qs);
    QVERIFY(window->modeButton()->isEnabled());
    waitForQuiet();

    // The other way round: the application's chain finds the camera gone
    // while the screen is open; the screen looks again instead of showing
    // a camera that is not there.
    m_box.box()->setPersonality(u"nocamera"_qs);
    // Starts the application's chain directly, without touching the screen, so any change the
    // screen shows has come from following the window.
    m_app->detectCamera(false);
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 1L, 10000);
    // The screen looks for itself after the application's chain has ended, so its style changes
    // later than the status and gets a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(screen->connectStyle(), qint64(ConnectViewController::NoCamera),
                              10000);
    waitForQuiet();
    screenshot(screen, QStringLiteral("connect-follows-the-window"));
    screen->close();
}

// The number stored equals the number chosen except for zero, which leaves the launch default of
// 101. A number without a program, such as 105, is still stored but shows the default picture.
void TestMainWindow::featureModeChoice_data() {
    QTest::addColumn<long>("chosen");
    QTest::addColumn<long>("storedMode");
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("closes");

    QTest::newRow("time-lapse") << 106L << 106L << "ico_timelapes_active" << true;
    QTest::newRow("bracketing") << 108L << 108L << "ico_bracketing_active" << true;
    QTest::newRow("unknown number") << 105L << 105L << "ico_default" << true;
    QTest::newRow("zero is ignored") << 0L << 101L << "ico_default" << false;
}

// Opens the picker with a real click and then reports the choice to the window by direct call,
// which also allows numbers that have no button in the picker.
void TestMainWindow::featureModeChoice() {
    QFETCH(long, chosen);
    QFETCH(long, storedMode);
    QFETCH(QString, image);
    QFETCH(bool, closes);

    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    // The chain of this launch enables the picker (the status may be left from before).
    QTRY_VERIFY_WITH_TIMEOUT(window->featureButton()->isEnabled(), 10000);
    QSignalSpy announced(NotificationCenter::sharedInstance(),
                         &NotificationCenter::ZUNOFEATUREMODECHANGED);

    QTest::mouseClick(window->featureButton(), Qt::LeftButton);
    QVERIFY(window->popover()->isVisible());
    screenshot(window->popover(), QStringLiteral("feature-popover"));
    window->featureModeDidChanged(chosen);

    QCOMPARE(AppState::sharedInstance().featureMode(), storedMode);
    QCOMPARE(window->featureImage(), image);
    QCOMPARE(window->popover()->isVisible(), !closes);
    if (!closes) {
        QCOMPARE(announced.count(), 0);
        window->popover()->close();
    }
    QCOMPARE(announced.count(), 1);
    const QVariantMap info = announced.first().first().toMap();
    QCOMPARE(info.value(QStringLiteral("featuremode")).toString(), QString::number(storedMode));
}

// Takes the full path of a choice: a click on a picker button, the notification with the mode, and
// the new picture on the toolbar. It also checks which buttons are enabled and how they are drawn.
void TestMainWindow::pickerButtonPostsItsMode() {
    // A camera whose masks allow everything but whose model cannot bracket.
    ZUNODefaults::setFunctionStatus(31);
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    // Model and shooting mode are set after the launch, which clears the stored model, and before
    // the picker opens, because the picker is checked against the rule for these values.
    ZUNODefaults::setCameraModel(QStringLiteral("Nikon D3200"));
    ZUNOGlobal::sharedInstance().setShootingMode(QStringLiteral("M"));
    QSignalSpy announced(NotificationCenter::sharedInstance(),
                         &NotificationCenter::ZUNOFEATUREMODECHANGED);

    window->popFeatureModeView();
    FeaturePopover* picker = window->popover();
    // The expected set comes from the rule itself, so this shows that the picker obeys the rule.
    // Whether the rule is right is checked by enableRule().
    const QSet<long> expected = FeatureEnableRule::enabledModesNow();
    QVERIFY(!expected.contains(FeatureModes::kBracketing));
    for (const auto& entry : FeatureModes::pickerEntries())
        QCOMPARE(picker->buttonFor(entry.mode)->isEnabled(), expected.contains(entry.mode));

    QTest::mouseClick(picker->buttonFor(FeatureModes::kTimeLapse), Qt::LeftButton);
    QVERIFY(!picker->isVisible());
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.first().first().toMap().value(QStringLiteral("featuremode")).toString(),
             QStringLiteral("106"));
    QCOMPARE(window->featureImage(), QStringLiteral("ico_timelapes_active"));
    // In the picker every program is drawn in one colour, the chosen one in
    // the accent colour.
    const auto centreColour = [&](long mode, QIcon::State state) {
        const QImage image =
            picker->buttonFor(mode)->icon().pixmap(QSize(48, 48), QIcon::Normal, state).toImage();
        // Takes the first fully opaque pixel, row by row from the top. Pixels on a smoothed edge
        // are partly transparent and are passed over, since they would not give the pure drawing
        // colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    return QColor(image.pixel(x, y));
        // An icon without an opaque pixel gives an invalid colour, which equals neither theme
        // colour, so an empty icon fails the comparison.
        return QColor();
    };
    // The state is passed to the icon explicitly, so both drawings of a button can be compared
    // whether or not it is the chosen one.
    for (long mode : {FeatureModes::kSingle, FeatureModes::kTimeLapse}) {
        QCOMPARE(centreColour(mode, QIcon::Off), ZunoStyle::textColor());
        QCOMPARE(centreColour(mode, QIcon::On), ZunoStyle::accentColor());
    }

    // Opened again, the picker marks the chosen program, and it stays inside
    // the window although its button sits near the window's right edge.
    window->popFeatureModeView();
    QVERIFY(picker->isVisible());
    // Exactly one entry may be checked: the chosen program is, and each other one is not.
    for (const auto& entry : FeatureModes::pickerEntries())
        QCOMPARE(picker->buttonFor(entry.mode)->isChecked(),
                 entry.mode == FeatureModes::kTimeLapse);
    // (The offscreen platform adds a few pixels of frame to the popup.)
    QVERIFY(picker->frameGeometry().right() <= window->frameGeometry().right() + 4);
    picker->close();
    // The status is a stored default that outlives this test. An empty value takes it back so that
    // later tests do not inherit the 31.
    ZUNODefaults::setFunctionStatus(QVariant());
}

// The picker goes four pixels below the given point and is centred on it: x is 500 - 300 / 2 = 350
// and y is 90 + 4 = 94. The other rows show how x is then corrected at the edges; y stays the
// same.
void TestMainWindow::pickerPlacement_data() {
    QTest::addColumn<QPoint>("below");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("topLeft");

    // Within the bounds (100, 50) to (899, 649).
    QTest::newRow("centred below the button")
        << QPoint(500, 90) << QSize(300, 200) << QPoint(350, 94);
    // Centred it would start at 880 - 150 = 730 and end at 1029. The last allowed column is 899,
    // so it moves left to start at 600.
    QTest::newRow("kept off the right edge")
        << QPoint(880, 90) << QSize(300, 200) << QPoint(600, 94);
    // Centred it would start at 120 - 150 = -30, so it is moved to the left bound at 100.
    QTest::newRow("kept off the left edge")
        << QPoint(120, 90) << QSize(300, 200) << QPoint(100, 94);
    // No position fits 1000 pixels into 800, so it is centred on the bounds instead of on the
    // button: 100 + (800 - 1000) / 2 = 0, with equal overhang on both sides.
    QTest::newRow("wider than the window: centred")
        << QPoint(500, 90) << QSize(1000, 200) << QPoint(0, 94);
}

// The placement is computed from its arguments alone, so it needs no window or screen. QRect
// counts its right edge as left + width - 1, which makes 899 the last column of these bounds.
void TestMainWindow::pickerPlacement() {
    QFETCH(QPoint, below);
    QFETCH(QSize, size);
    QFETCH(QPoint, topLeft);
    QCOMPARE(FeaturePopover::placement(below, size, QRect(100, 50, 800, 600)), topLeft);
}

// Mode 101 is enabled in every row, even with empty masks. The other five depend on a bit that
// must be set in both masks, and after that on exceptions for certain models.
void TestMainWindow::enableRule_data() {
    QTest::addColumn<qint64>("featureMask");
    QTest::addColumn<qint64>("functionStatus");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("shootingMode");
    QTest::addColumn<QList<long>>("enabled");

    QTest::newRow("all allowed") << qint64(31) << qint64(31) << "Canon EOS 80D"
                                 << "M" << QList<long>{101, 103, 104, 106, 107, 108};
    // 0b01010 and 0b00110 share only 0b00010, which allows 103; 101 comes on top without a bit.
    QTest::newRow("both masks needed") << qint64(0b01010) << qint64(0b00110) << "Canon EOS 80D"
                                       << "M" << QList<long>{101, 103};
    QTest::newRow("EOS 5D, no bulb in M") << qint64(31) << qint64(31) << "Canon EOS 5D Mark III"
                                          << "M" << QList<long>{101, 104, 106, 107, 108};
    // Both masks are empty and 103 is still enabled: for this model the camera's own bulb mode
    // decides, not the masks. The row before shows the reverse, where full masks do not enable 103
    // in M.
    QTest::newRow("EOS 5D in its bulb mode") << qint64(0) << qint64(0) << "Canon EOS 5D Mark III"
                                             << "Bulb" << QList<long>{101, 103};
    // 15 lacks the highest of the five bits, which removes 107. A shooting mode the rule does not
    // know takes nothing further away.
    QTest::newRow("mode not in table") << qint64(15) << qint64(31) << "Canon EOS 80D"
                                       << "XYZ" << QList<long>{101, 103, 104, 106, 108};
    QTest::newRow("D3200 never brackets") << qint64(31) << qint64(31) << "Nikon D3200"
                                          << "M" << QList<long>{101, 103, 104, 106, 107};
    QTest::newRow("nothing allowed") << qint64(0) << qint64(31) << ""
                                     << "" << QList<long>{101};
}

// Compared as sets, so the order of the modes in a row does not matter.
void TestMainWindow::enableRule() {
    QFETCH(qint64, featureMask);
    QFETCH(qint64, functionStatus);
    QFETCH(QString, model);
    QFETCH(QString, shootingMode);
    QFETCH(QList<long>, enabled);
    const QSet<long> expected(enabled.cbegin(), enabled.cend());
    QCOMPARE(FeatureEnableRule::enabledModes(featureMask, functionStatus, model, shootingMode),
             expected);
}

void TestMainWindow::panelCollapse() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    SplitViewController* split = window->splitViewController();
    MasterViewController* panel = window->propertyPanel();
    QCOMPARE(panel->width(), MainWindow::kPanelWidth);
    QVERIFY(window->leftToolViewIsShowing());
    QSignalSpy finished(split, &SplitViewController::collapseFinished);
    QSignalSpy reloaded(panel, &MasterViewController::reloaded);

    // Two clicks during one animation flip the flag twice; the second
    // animation waits for the first, then brings the panel back.
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("panelToggle")),
                      Qt::LeftButton);
    QVERIFY(!window->animateIsComplete());
    QVERIFY(!window->leftToolViewIsShowing());
    QCOMPARE(reloaded.count(), 0);
    window->panelAction()->trigger();
    QVERIFY(window->leftToolViewIsShowing());
    QCOMPARE(reloaded.count(), 1); // shown again: reloaded
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(1).toBool(), true); // the first one collapsed
    QVERIFY(!window->animateIsComplete());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 2);
    QVERIFY(window->animateIsComplete());
    QVERIFY(!split->isPaneCollapsed(0));
    QCOMPARE(panel->width(), MainWindow::kPanelWidth);

    // One click collapses it and the flag agrees.
    window->collapseSplitView();
    QVERIFY(finished.wait(5000));
    QVERIFY(split->isPaneCollapsed(0));
    QVERIFY(!window->leftToolViewIsShowing());
    screenshot(window, QStringLiteral("mainwindow-panel-collapsed"));

    // A click after the animation expands it again at its 200 px.
    window->collapseSplitView();
    QVERIFY(finished.wait(5000));
    QVERIFY(!split->isPaneCollapsed(0));
    QCOMPARE(panel->width(), MainWindow::kPanelWidth);
    // A further animation would have started within the end's handling.
    QVERIFY(!split->isAnimating());
    QVERIFY(window->animateIsComplete());
    QCOMPARE(finished.count(), 4);
}

// Covers both ways a reload happens: at once when a poll finds the cut flag, and delayed after a
// camera change. In both cases the event fetch is released immediately.
void TestMainWindow::settingsListReload() {
    // A quick tick so that polls follow each other within the test.
    AppDelegate* app = launchAgainstBox(20);
    app->mainWindow()->show();
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    MasterViewController* panel = app->mainWindow()->propertyPanel();
    GetCameraEventSocketClient& events = GetCameraEventSocketClient::sharedClient();

    // The mode poll finds the cut flag: the event fetch may start again and
    // the panel reloads at once.
    QVERIFY(events.markRunningAPI());
    // The fetch has been marked as running by hand just before, so the test can see the mark being
    // taken away.
    QSignalSpy reloaded(panel, &MasterViewController::reloaded);
    ZUNODefaults::setCut(true);
    QTRY_VERIFY_WITH_TIMEOUT(!ZUNODefaults::cut(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!events.isRunningAPI(), 2000);
    // At least one, not exactly one, because polls go on every 20 ms and may bring further
    // reloads.
    QVERIFY(reloaded.count() >= 1);

    // After a camera change the reload waits two seconds.
    AppState::sharedInstance().setCameraChanged(true);
    QVERIFY(events.markRunningAPI());
    // Forgets the reloads of the first part so that the count below belongs to this call alone.
    reloaded.clear();
    app->reloadSettingsList();
    QVERIFY(!events.isRunningAPI());
    QCOMPARE(reloaded.count(), 0);
    // The change stays marked until the delayed reload has run, so its clearing can serve as the
    // sign that the delay is over.
    QVERIFY(AppState::sharedInstance().cameraChanged());
    // The timeout is the delay itself plus two seconds of margin for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!AppState::sharedInstance().cameraChanged(),
                             AppDelegate::kPanelReloadDelayMs + 2000);
    QVERIFY(reloaded.count() >= 1);
}

void TestMainWindow::aboutBoxFollowsTheTheme() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QAction* about = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == ZunoTexts::localized("About Menu"))
            about = action;
    QVERIFY(about);
    // As a desktop's platform theme does: light palettes of its own for
    // message boxes and labels.
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(light, "QMessageBox");
    QApplication::setPalette(light, "QMessageBoxLabel");
    QApplication::setPalette(light, "QLabel");
    about->trigger();
    auto* box = window->findChild<QMessageBox*>();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    const QImage shot = box->grab().toImage();
    screenshot(box, u"mainwindow-about"_qs);
    // The background and the text are the window's dark theme, not the
    // platform's light one.
    QCOMPARE(shot.pixelColor(3, shot.height() - 3).rgb(), ZunoStyle::backgroundColor().rgb());
    const auto* text = box->findChild<QLabel*>(u"qt_msgbox_label"_qs);
    QVERIFY(text);
    const QColor textColour = text->palette().color(QPalette::WindowText);
    const QColor boxColour = box->palette().color(QPalette::Window);
    box->close();
    for (const char* name : {"QMessageBox", "QMessageBoxLabel", "QLabel"})
        QApplication::setPalette(QApplication::palette(), name);
    QCOMPARE(textColour, ZunoStyle::textColor());
    QCOMPARE(boxColour, ZunoStyle::backgroundColor());
    waitForQuiet();
}

void TestMainWindow::windowStatesAndModeTooltip() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);

    // Full screen has a key on every desktop, a tick while on, and Escape
    // leaves it.
    QVERIFY(window->fullScreenAction()->shortcuts().contains(QKeySequence(Qt::Key_F11)));
    window->fullScreenAction()->trigger();
    // A window system may change the window's state some time after the request, so both
    // directions are waited for.
    QTRY_VERIFY(window->isFullScreen());
    QVERIFY(window->fullScreenAction()->isChecked());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!window->isFullScreen());
    QVERIFY(!window->fullScreenAction()->isChecked());

    // The mode button names the camera's shooting mode.
    ZUNOGlobal::sharedInstance().setShootingMode(QStringLiteral("M"));
    // The signal carries no value; receivers read the mode from ZUNOGlobal. The mode therefore has
    // to be stored before the signal is sent, or the tooltip would name the old one.
    Q_EMIT NotificationCenter::sharedInstance()->NotificationShootingModeChanged();
    QCOMPARE(window->modeButton()->toolTip(),
             ZunoTexts::localized("Shooting Mode") + QStringLiteral(": M"));
    waitForQuiet();
}

// Closing the main window removes the stored cut preference, while the same call for another
// widget does not.
void TestMainWindow::closingTheMainWindow() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    // A mode poll would clear this flag too. The 60 second tick keeps the next poll out of the
    // test, so a change seen here comes from the closing.
    ZUNODefaults::setCut(true);
    // Another window closing leaves the preference alone.
    m_app->closeWindow(window->propertyPanel());
    QVERIFY(ZUNODefaults::cut());
    QVERIFY(window->close());
    // An invalid value means that the key is gone from the store, not that it was set to false.
    QVERIFY(!ZUNODefaults::objectForKey(QString::fromLatin1(ZUNODefaults::kCutKey)).isValid());
}

BulbView* TestMainWindow::exposingBulb(MainWindow* window, int seconds) {
    window->show();
    if (!QTest::qWaitFor([] { return RunFlags::sharedInstance().currConnStatus() == 2; }, 10000) ||
        // The chain of this launch enables the picker (the status may be left from before).
        !QTest::qWaitFor([window] { return window->featureButton()->isEnabled(); }, 10000))
        return nullptr;
    // The window's workspace (made with the capture page), then the bulb
    // program as the picker chooses it.
    CaptureViewController* workspace = CaptureViewController::workspaceFor(window);
    QTest::mouseClick(window->featureButton(), Qt::LeftButton);
    window->featureModeDidChanged(FeatureModes::kBulb);
    window->popover()->close();
    BulbView* bulb = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (bulb = qobject_cast<BulbView*>(workspace->tempView())) != nullptr; },
            10000) ||
        !QTest::qWaitFor([bulb] { return bulb->shootButton()->isEnabled(); }, 10000))
        return nullptr;
    const int minutes = seconds / 60;
    bulb->minutesMenu()->setCurrentIndex(minutes);
    bulb->minutesMenu()->activated(minutes);
    bulb->secondsMenu()->setCurrentIndex(seconds % 60);
    bulb->secondsMenu()->activated(seconds % 60);
    bulb->shootButtonTouchDown();
    if (!QTest::qWaitFor(
            [bulb] { return bulb->program().state() == TimedBulbProgram::State::Exposing; }, 10000))
        return nullptr;
    return bulb;
}

namespace {
// The question asked before a running program is left.
const QString kStopQuestion = QLatin1String(CaptureViewController::kStopQuestionName);

// The whole title fits beside the window manager's own buttons.
bool titleFits(const QMessageBox* box) {
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    return box->width() >=
           metrics.horizontalAdvance(box->windowTitle()) + SheetAlert::kTitleBarRoom;
}
} // namespace

void TestMainWindow::closingAsksWhileAProgramRuns() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    BulbView* bulb = exposingBulb(window, 60);
    QVERIFY(bulb);
    const auto closes = [this] {
        return m_box.loggedRequestsStartingWith(QStringLiteral("1033")).size();
    };

    // Staying: the window stays, the shutter stays open.
    QVERIFY(!window->close());
    QMessageBox* box = OpenAlerts::waitFor(window, kStopQuestion);
    QVERIFY(box);
    QCOMPARE(box->text(), ZunoTexts::localized("Program Running Quit Message"));
    QCOMPARE(box->defaultButton()->text(), ZunoTexts::localized("Do Not Quit"));
    QVERIFY(titleFits(box));
    QVERIFY(OpenAlerts::answer(box, ZunoTexts::localized("Do Not Quit")));
    QVERIFY(window->isVisible());
    QVERIFY(bulb->program().isBulbing());
    QCOMPARE(closes(), 0);

    // Stop: the shutter is closed, then the window goes.
    QSignalSpy willClose(window, &MainWindow::windowWillClose);
    QVERIFY(!window->close());
    box = OpenAlerts::waitFor(window, kStopQuestion);
    QVERIFY(box);
    QVERIFY(OpenAlerts::answer(box, ZunoTexts::localized("Stop And Quit")));
    QTRY_COMPARE_WITH_TIMEOUT(willClose.size(), 1, 10000);
    QCOMPARE(closes(), 1);
    QVERIFY(!bulb->program().isBulbing());
    QVERIFY(!window->isVisible());
}

void TestMainWindow::stopSignalClosesWithoutAsking() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    BulbView* bulb = exposingBulb(window, 60);
    QVERIFY(bulb);
    // Nobody can answer a question: the shutter is closed, then the window
    // goes without asking.
    QSignalSpy willClose(window, &MainWindow::windowWillClose);
    window->closeOnStopSignal();
    QTRY_COMPARE_WITH_TIMEOUT(willClose.size(), 1, 10000);
    QCOMPARE(m_box.loggedRequestsStartingWith(QStringLiteral("1033")).size(), 1);
    QVERIFY(!bulb->program().isBulbing());
    QVERIFY(!window->isVisible());
    for (QMessageBox* box : OpenAlerts::of(window))
        QVERIFY2(box->objectName() != QLatin1String(CaptureViewController::kStopQuestionName),
                 qPrintable(box->text()));
}

void TestMainWindow::quitQuestionStaysLiveThenGivesWay() {
    MainWindow* window = launchAgainstBox()->mainWindow();
    BulbView* bulb = exposingBulb(window, 3);
    QVERIFY(bulb);
    QVERIFY(!window->close());
    const QPointer<QMessageBox> question(OpenAlerts::waitFor(window, kStopQuestion));
    QVERIFY(question);
    QCOMPARE(OpenAlerts::of(window).size(), 1);

    // The progress text follows the program while the question is open.
    const QString first = question->informativeText();
    QVERIFY(!first.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!question || question->informativeText() != first, 10000);
    QVERIFY(question);
    QCOMPARE(question->informativeText(), bulb->program().progressText());
    screenshot(question, QStringLiteral("mainwindow-quit-question"));

    // The program ends by itself: its end alert takes the question's place,
    // and the window stays.
    QTRY_VERIFY_WITH_TIMEOUT(bulb->endAlert() && bulb->endAlert()->isVisible(), 10000);
    QTRY_VERIFY(!question || !question->isVisible());
    const QList<QMessageBox*> open = OpenAlerts::of(window);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first(), bulb->endAlert());
    QVERIFY(titleFits(bulb->endAlert()));
    screenshot(bulb->endAlert(), QStringLiteral("mainwindow-quit-program-done"));
    QVERIFY(window->isVisible());
    QCOMPARE(m_box.loggedRequestsStartingWith(QStringLiteral("1033")).size(), 1);

    // Nothing runs any more: the next close goes without a question.
    QSignalSpy willClose(window, &MainWindow::windowWillClose);
    QVERIFY(window->close());
    QCOMPARE(willClose.size(), 1);
}

void TestMainWindow::launchMovesClearPasswordsIntoTheStore() {
    // A password an older version kept in the preference file is moved at
    // launch, before anything reads it. Here the credential store is out of
    // reach (the window's tests never touch a keyring), so the launch must
    // try, say so, and leave the file as it was; the move itself is the
    // credential store's test.
    const QString name = QStringLiteral("Launch Net");
    const QString secret = QStringLiteral("Tall-Quiet-Lamp-Moss");
    const QString passwordKey = QString::fromLatin1(SavedNetworks::kSaveRouterPasswordKey);
    const QString listKey = QString::fromLatin1(SavedNetworks::kAddNewRouterKey);
    const QVariantMap legacy{{QString::fromLatin1(SavedNetworks::kSaveRouterSSIDKey), name},
                             {QString::fromLatin1(SavedNetworks::kSaveRouterEncryptionenKey), 3},
                             {QString::fromLatin1(SavedNetworks::kSaveRouterSaveKey), true},
                             {passwordKey, secret}};
    QVERIFY(ZUNODefaults::setAndSyncObject(QVariantList{legacy}, listKey));
    const LogCapture log;
    launchAgainstBox();
    QTRY_VERIFY_WITH_TIMEOUT(
        log.lines()
                .filter(QStringLiteral("1 saved network password(s) stay in the preference file"))
                .size() == 1,
        10000);
    QCOMPARE(SavedNetworks::getRouterInfoWithSSID(name)->value(passwordKey).toString(), secret);
    QVERIFY(ZUNODefaults::setAndSyncObject(QVariantList{}, listKey));
}

void TestMainWindow::liveViewAtStartup_data() {
    QTest::addColumn<bool>("preference");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestMainWindow::liveViewAtStartup() {
    QFETCH(bool, preference);
    ZUNODefaults::setLiveviewAtStartup(preference);
    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    CaptureViewController* workspace = CaptureViewController::workspaceFor(window);
    QSignalSpy shown(workspace, &CaptureViewController::frameShown);
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(workspace->activeButton()->isEnabled(), 10000);
    if (preference) {
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        QVERIFY(workspace->activeButton()->isChecked());
        workspace->activeButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isActivating(), 10000);
    } else {
        waitForQuiet();
        QVERIFY(!workspace->isActivating());
        QVERIFY(m_box.loggedRequestsWithCodes({u"1007"_qs}).isEmpty());
    }
    ZUNODefaults::setLiveviewAtStartup(false);
}

void TestMainWindow::liveViewResumesAfterADrop() {
    // A quick poll, so that the drop and the return are noticed soon.
    MainWindow* window = launchAgainstBox(20)->mainWindow();
    window->show();
    CaptureViewController* workspace = CaptureViewController::workspaceFor(window);
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(workspace->activeButton()->isEnabled(), 10000);
    QSignalSpy shown(workspace, &CaptureViewController::frameShown);
    workspace->activeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);

    // The box goes: every connection is closed before a reply.
    QVERIFY(m_box.box()->addFault(u"*=close-header:0"_qs, false));
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 0L, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!workspace->isActivating(), 10000);
    // Back: after the reconnection, frames again without a click.
    m_box.box()->clearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    shown.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
    QVERIFY(workspace->isActivating());
    QVERIFY(workspace->activeButton()->isChecked());

    // Switched off by hand, it stays off through the next drop.
    workspace->activeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!workspace->isActivating(), 10000);
    QVERIFY(m_box.box()->addFault(u"*=close-header:0"_qs, false));
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 0L, 10000);
    m_box.box()->clearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    waitForQuiet();
    QVERIFY(!workspace->isActivating());
}

void TestMainWindow::timeLapseOnTheBoxIsShownAtConnect() {
    // A run before this one left a job to the box and remembers it.
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(u"Canon"_qs);
    {
        TimeLapseProgram earlier;
        TimeLapseProgram::Settings settings;
        settings.frames = 50;
        settings.intervalSeconds = 30;
        QVERIFY(!earlier.start(settings));
        QTRY_COMPARE_WITH_TIMEOUT(earlier.state(), TimeLapseProgram::State::Running, 10000);
    }
    waitForQuiet();
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(QString());
    m_box.box()->clock().advance(61000);

    MainWindow* window = launchAgainstBox()->mainWindow();
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
    // Without entering the program: the panel comes with the job's progress.
    QTRY_COMPARE_WITH_TIMEOUT(AppState::sharedInstance().featureMode(), FeatureModes::kTimeLapse,
                              10000);
    auto* panel = window->findChild<TimeLapseView*>(u"timeView"_qs);
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible() && panel->countView()->isVisible(), 10000);
    QVERIFY2(panel->shootLabel()->text().endsWith(u"/50"_qs),
             qPrintable(panel->shootLabel()->text()));
    QVERIFY2(panel->endLabel()->text().startsWith(u"ends "_qs),
             qPrintable(panel->endLabel()->text()));
    QCOMPARE(window->featureImage(), FeatureModes::imageFor(FeatureModes::kTimeLapse).value());
    screenshot(window, u"mainwindow-timelapse-at-connect"_qs);

    panel->shootButtonOnClick(); // cancels the job
    QTRY_VERIFY_WITH_TIMEOUT(!panel->program().isRunning(), 10000);
}

// Creates the QApplication that widgets need and runs the class. The moc output is included after
// it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// translation unit.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
