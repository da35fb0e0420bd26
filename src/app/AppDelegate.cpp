#include "app/AppDelegate.h"

#include "base/SavedNetworks.h"

#include "app/MainWindow.h"
#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "core/AppState.h"
#include "core/BoxActivity.h"
#include "core/BoxAddress.h"
#include "core/ConnectionChain.h"
#include "core/FeatureModes.h"
#include "core/FirmwareUpdateFlow.h"
#include "core/LaunchSettings.h"
#include "link/commands/GetCameraEventSocketClient.h"
#include "screens/box/ConnectViewController.h"
#include "screens/box/FirmwareViewController.h"
#include "screens/capture/CaptureViewController.h"
#include "screens/network/RouterContentVC.h"
#include "screens/programs/MasterViewController.h"
#include "sim/DemoBox.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <utility>

Q_LOGGING_CATEGORY(lcApp, "zuno.app")

AppDelegate::AppDelegate(LaunchOptions options, QObject* parent, int monitorTickMs)
    : QObject(parent)
    , m_options(std::move(options))
    , m_monitor(std::make_unique<ModeMonitor>(nullptr, monitorTickMs)) {
    // The monitor has no QObject parent; the unique_ptr alone owns it, which lets the destructor
    // choose when it goes. It is created here but not started until a capture workspace has
    // loaded.
    connect(m_monitor.get(), &ModeMonitor::settingsListReloadRequested, this,
            &AppDelegate::reloadSettingsList);
    // The mode poll pauses while a firmware image goes to the box.
    connect(&BoxActivity::sharedInstance(), &BoxActivity::firmwareUploadingChanged, this,
            [this](bool uploading) {
                if (uploading)
                    m_monitor->pauseModeMonitor();
                else
                    m_monitor->resumeModeMonitor();
            });
}

AppDelegate::~AppDelegate() {
    // The monitor's thread ends before the window and the demo box go.
    m_monitor.reset();
    // The view goes before the flow and the window, as it was given pointers to both. If the
    // window is already gone, its QPointer is null and the delete does nothing.
    m_firmwareView.reset();
    m_firmwareFlow.reset();
    delete m_window;
    m_demoBox.reset();
}

bool AppDelegate::applicationDidFinishLaunching(QString* error) {
    m_sinceLaunch.start();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ZunoStyle::apply(*app);
        app->setWindowIcon(ZunoIcons::icon(QStringLiteral("app_icon")));
    }
    ZunoTexts::install();
    if (m_options.demoPersonality && !startDemoBox(error))
        return false;

    // What each run starts from: status 0, no mode settable, no mirror or
    // rotation, no stored download folder, and the box address.
    initSetting();
    // The first connection runs on the link thread while the catalogue is
    // tidied and the window built, instead of after them; the first mode
    // poll then finds it under way.
    connectChain();
    detectCamera(false);
    // Capture records never outlive a run; their files stay until the
    // caches are cleared.
    if (const auto failed = ZUNOFileManager::sharedInstance().cleanCaptureCache())
        qCWarning(lcApp) << "capture records not cleared:" << failed->description;
    // A killed run's cached files without records are adopted or removed
    // (with the records cleared, so are the capture thumbnails), and records
    // without files go.
    ZUNOFileManager::sharedInstance().reconcileCatalogue();
    // A network password an older version kept in the preference file moves
    // into the credential store now, not only when it is next read.
    SavedNetworks::migrateLegacyPasswords();

    m_window = new MainWindow;
    m_window->setFixedBoxAddress(m_demoBox || m_options.box);
    connect(m_window, &MainWindow::captureWorkspaceLoaded, this, &AppDelegate::startModeMonitor);
    connect(m_window, &MainWindow::windowWillClose, this, &AppDelegate::closeWindow);
    connect(m_window, &MainWindow::connectionScreenFinished, this,
            &AppDelegate::connectionScreenFinished);
    connect(m_window, &MainWindow::networkScreenRequested, this, &AppDelegate::openNetworkScreen);
    connect(m_window, &MainWindow::firmwareUpdateRequested, this,
            &AppDelegate::startFirmwareUpdate);
    m_firmwareFlow = std::make_unique<FirmwareUpdateFlow>();
    m_firmwareView = std::make_unique<FirmwareViewController>(m_firmwareFlow.get(), m_window);
    connect(m_firmwareFlow.get(), &FirmwareUpdateFlow::runningChanged, this,
            &AppDelegate::firmwareUpdateRunning);
    connect(m_firmwareFlow.get(), &FirmwareUpdateFlow::finished, this,
            [this](FirmwareUpdateFlow::Outcome outcome) {
                // The box has restarted: identify it again.
                if (outcome == FirmwareUpdateFlow::Outcome::Complete ||
                    outcome == FirmwareUpdateFlow::Outcome::NotUpdated)
                    detectCamera(false);
            });
    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationShootingModeChanged, this,
            &AppDelegate::shootingModeDidChange);

    m_window->featureModeDidChanged(FeatureModes::kSingle);
    m_window->initMainScreen();
    // The window came after the chain's start: it says now what it would
    // have said then, even if this chain's detection is in already.
    if (ConnectionChain::sharedInstance()->isRunning()) {
        m_window->showProgressIndicator();
        m_window->setConnectionState(ZunoTexts::localized("Connecting"), false);
    }
    return true;
}

// Needs demoPersonality to be set, as it is dereferenced unchecked. On failure the object is
// dropped again, so a non-null m_demoBox means a box that started; initSetting() relies on that.
bool AppDelegate::startDemoBox(QString* error) {
    m_demoBox = std::make_unique<DemoBox>();
    if (!m_demoBox->start(*m_options.demoPersonality, error)) {
        m_demoBox.reset();
        return false;
    }
    return true;
}

void AppDelegate::initSetting() {
    LaunchSettings::startRun(m_demoBox       ? m_demoBox->address()
                             : m_options.box ? *m_options.box
                                             : QString());
    m_boxAddress = ZUNODefaults::ipAddress();
    qCInfo(lcApp).noquote() << "box address" << m_boxAddress;
}

void AppDelegate::connectChain() {
    ConnectionChain* chain = ConnectionChain::sharedInstance();
    connect(chain, &ConnectionChain::chainStarted, this, &AppDelegate::showChainStarted);
    connect(chain, &ConnectionChain::panelStateChanged, this,
            [this](const QString& cameraNameText, bool enabled) {
                if (m_window)
                    m_window->setConnectionState(
                        enabled ? cameraNameText : ZunoTexts::localized(cameraNameText), enabled);
            });
    connect(chain, &ConnectionChain::chainFinished, this, &AppDelegate::chainFinished);
    connect(chain, &ConnectionChain::chainCancelled, this, [this] {
        if (!m_window)
            return;
        m_window->removeProgressIndicator();
        // The search stopped: the panel goes back to what was last known.
        const long status = RunFlags::sharedInstance().currConnStatus();
        if (status != 2)
            m_window->setConnectionState(ZunoTexts::localized(status == 1
                                                                  ? ConnectionChain::kNoCameraKey
                                                                  : ConnectionChain::kNoBoxKey),
                                         false);
    });
}

void AppDelegate::showChainStarted() {
    if (!m_window)
        return;
    m_window->showProgressIndicator();
    // Without a camera the panel says what the workspace says: the
    // search runs (not "no box" from the attempt before).
    if (RunFlags::sharedInstance().currConnStatus() != 2)
        m_window->setConnectionState(ZunoTexts::localized("Connecting"), false);
}

void AppDelegate::detectCamera(bool flag) {
    ConnectionChain::sharedInstance()->detectCamera(flag);
}

void AppDelegate::chainFinished(long status) {
    const bool first = !std::exchange(m_firstChainEnded, true);
    if (first)
        qCInfo(lcApp).noquote()
            << QStringLiteral("first connection chain ended with status %1, %2 ms after launch")
                   .arg(status)
                   .arg(m_sinceLaunch.elapsed());
    if (!m_window)
        return;
    reloadPanel();
    if (status != 0)
        QTimer::singleShot(kPanelReloadDelayMs, this, &AppDelegate::reloadPanel);
    m_window->removeProgressIndicator();
    // No box at start-up: the connection screen says what to check, from
    // this attempt's answer rather than by waiting out another one.
    if (first && status == 0)
        m_window->showConnectionScreen(true);
}

// A chain already running is left alone, since its own end will bring the status up to date.
void AppDelegate::connectionScreenFinished(qint64 style) {
    // The screen found the box or camera other than the window shows it (a
    // box that came up late, a camera plugged in): the chain brings the
    // status, the panel and the buttons in line.
    if (style != RunFlags::sharedInstance().currConnStatus() &&
        !ConnectionChain::sharedInstance()->isRunning())
        detectCamera(false);
}

void AppDelegate::startModeMonitor() {
    // The window's workspace follows the poll's flags (attaching is once only).
    if (m_window) {
        CaptureViewController* workspace = CaptureViewController::workspaceFor(m_window);
        workspace->attachModeMonitor(m_monitor.get());
        // A refused movie mode puts the picker's button back on the old mode.
        connect(workspace, &CaptureViewController::featureModeRestored, m_window,
                &MainWindow::featureModeDidChanged, Qt::UniqueConnection);
        connect(workspace, &CaptureViewController::featureModeChosen, m_window,
                &MainWindow::featureModeDidChanged, Qt::UniqueConnection);
    }
    if (!m_monitor->isRunning())
        m_monitor->startModeMonitor();
}

void AppDelegate::reloadPanel() {
    // Both are tested because a delayed reload may fire after the window has gone or while it has
    // no panel.
    if (m_window && m_window->propertyPanel())
        m_window->propertyPanel()->reload();
}

void AppDelegate::shootingModeDidChange() {
    // Sent even without a window, so that other listeners still hear of the change. It is a
    // different signal from the one that leads here, so it does not call this method again.
    Q_EMIT NotificationCenter::sharedInstance()->NotificationModeChanged();
    if (!m_window)
        return;
    const QString mode = ZUNOGlobal::sharedInstance().shootingMode();
    m_window->setModeImage(ZUNOGlobal::shootingModeIcon(mode, true));
    m_window->setShootingModeName(mode);
}

void AppDelegate::closeWindow(QWidget* window) {
    if (window != m_window)
        return;
    // An invalid QVariant replaces the stored value before the event loop is told to end. Windows
    // other than the main one return above and do not quit the program.
    ZUNODefaults::setCut(QVariant());
    QCoreApplication::quit();
}

void AppDelegate::reloadSettingsList() {
    // A new event fetch may start again.
    GetCameraEventSocketClient::sharedClient().setIsRunningAPI(false);
    AppState& state = AppState::sharedInstance();
    if (state.cameraChanged()) {
        // The changed flag stays set until the delay is over and is cleared just before the
        // reload. Without a camera change the panel is reloaded at once.
        QTimer::singleShot(kPanelReloadDelayMs, this, [this] {
            AppState::sharedInstance().setCameraChanged(false);
            reloadPanel();
        });
    } else {
        state.setCameraChanged(false);
        reloadPanel();
    }
}

void AppDelegate::openNetworkScreen(QWidget* from) {
    QWidget* over = from ? from->window() : m_window.data();
    auto* screen = new RouterContentVC(over);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    connect(screen, &RouterContentVC::reconnectRequested, this,
            &AppDelegate::reconnectAfterNetworkChange);
    screen->open();
}

void AppDelegate::reconnectAfterNetworkChange() {
    // On the new network the box has another address, derived again from
    // the computer's own; a box named at launch (--box, --demo) stays.
    if (!m_demoBox && !m_options.box) {
        ZUNODefaults::setIPAddress(BoxAddress::startupAddress());
        m_boxAddress = ZUNODefaults::ipAddress();
    }
    qCInfo(lcApp).noquote() << "reconnecting after a network change, box address"
                            << ZUNODefaults::ipAddress();
    detectCamera(false);
}

void AppDelegate::startFirmwareUpdate(QWidget* from, bool fromPreferences) {
    if (!m_firmwareView)
        return;
    // The requesting widget is passed on just for the preferences route; the other route does not
    // use it.
    if (fromPreferences)
        m_firmwareView->btnFirmwareUpdateAction(from);
    else
        m_firmwareView->updateAction();
}

void AppDelegate::firmwareUpdateRunning(bool running) {
    if (!m_window)
        return;
    // The cast gives null when no connection screen is open, and the running state is then not
    // passed on.
    if (auto* screen = qobject_cast<ConnectViewController*>(m_window->connectionScreen()))
        screen->setFirmwareUpdateRunning(running);
}
