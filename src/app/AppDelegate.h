#pragma once

#include "app/LaunchOptions.h"
#include "core/ModeMonitor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <memory>

class DemoBox;
class FirmwareUpdateFlow;
class FirmwareViewController;
class MainWindow;

// The application object: the launch sequence, the run-time state it owns,
// the main window, the mode monitor, and the reactions to the connection
// chain. Lives on the GUI thread for the whole run.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(LaunchOptions options = {}, QObject* parent = nullptr,
                         int monitorTickMs = ModeMonitor::kDefaultTickMs);
    ~AppDelegate() override;

    // The launch sequence; it starts the first connection chain before it
    // builds the window. False (with `error` set) when the demo box cannot
    // start.
    bool applicationDidFinishLaunching(QString* error = nullptr);
    void applicationWillTerminate() {}

    // Resets the per-run state, chooses the box address (the derived one,
    // or --box / --demo) and forgets the camera identity of the previous run.
    void initSetting();
    // Runs the connection chain.
    void detectCamera(bool flag);
    void shootingModeDidChange();
    void closeWindow(QWidget* window);
    void reloadSettingsList();
    // After the box joined or left a network: find it again (the network
    // screen's "Reconnect").
    void reconnectAfterNetworkChange();

    MainWindow* mainWindow() const { return m_window; }
    ModeMonitor* modeMonitor() const { return m_monitor.get(); }
    QString boxAddress() const { return m_boxAddress; }
    // The box firmware update and its screen part (built with the window).
    FirmwareUpdateFlow* firmwareFlow() const { return m_firmwareFlow.get(); }
    FirmwareViewController* firmwareView() const { return m_firmwareView.get(); }

    // Delay of the property panel's second reload after a chain, and of the
    // reload after the camera changed.
    static constexpr int kPanelReloadDelayMs = 2000;

private:
    bool startDemoBox(QString* error);
    void connectChain();
    void chainFinished(long status);
    void connectionScreenFinished(qint64 style);
    void startModeMonitor();
    // The spinner and the panel's "Connecting" while a chain runs.
    void showChainStarted();
    void reloadPanel();
    void openNetworkScreen(QWidget* from);
    void startFirmwareUpdate(QWidget* from, bool fromPreferences);
    void firmwareUpdateRunning(bool running);

    LaunchOptions m_options;
    std::unique_ptr<DemoBox> m_demoBox;
    std::unique_ptr<ModeMonitor> m_monitor;
    std::unique_ptr<FirmwareUpdateFlow> m_firmwareFlow;
    std::unique_ptr<FirmwareViewController> m_firmwareView;
    QPointer<MainWindow> m_window;
    QString m_boxAddress;
    bool m_firstChainEnded = false;
    QElapsedTimer m_sinceLaunch;
};
