#pragma once

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class SpinnerView;

// The connection screen: whether the box and a camera answer, which camera it
// is, the box's firmware against the one the application carries, and the
// network the box is on. Every time it is shown it runs its own chain:
// identification, firmware version, network.
class ConnectViewController : public QWidget {
    Q_OBJECT
public:
    // Outcome of the last detection.
    enum ConnectStyle : qint64 { NoBox = 0, NoCamera = 1, CameraConnected = 2 };

    explicit ConnectViewController(QWidget* parent = nullptr);
    ~ConnectViewController() override;

    qint64 connectStyle() const { return m_connectStyle; }
    // A chain started here has not finished yet.
    bool isRunning() const { return m_running; }
    // The box's firmware is older than the carried one and a camera is
    // connected: the update would be offered once the update flow exists.
    bool isFirmwareUpdateOffered() const { return m_updateOffered; }

    // The application was given its box (--box, --demo): refresh keeps the
    // address the application set instead of deriving one.
    void setFixedBoxAddress(bool fixed) { m_fixedBoxAddress = fixed; }
    bool hasFixedBoxAddress() const { return m_fixedBoxAddress; }

    // Runs the chain (also on every appearance).
    void frimwareConnect();
    // Chooses the box address again, unless fixed, and runs the chain.
    void refreshButtonAction();

Q_SIGNALS:
    // The user asked for the network-setup screen / the firmware update.
    void networkRequested();
    void firmwareUpdateRequested();
    // A usable camera was identified; the application compares the model
    // with the one it knew to tell whether the camera changed.
    void cameraIdentified(const QString& model);
    // A chain run ended (with the style it found).
    void chainFinished(qint64 style);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void connectStatusDidChange();
    void setSectionCaptions();
    void showSpinner(bool shown);

    // Identification; `done` gets whether a usable camera is connected.
    void cameraDetectWithCompleteBlock(quint64 run, std::function<void(bool)> done);
    void showDetection(quint64 run, bool usable);
    void firmwareVersion(quint64 run);
    void showFirmware(const QString& version, bool known);
    void showUnknownFirmware();
    void currentRouter(quint64 run);
    void finishRun(quint64 run);
    void routerWindow();
    void updateNetworkControls();
    bool isLatestRun(quint64 run) const { return m_latestRun->load() == run; }

    QLabel* m_cameraTitle = nullptr;
    QLabel* m_statusPicture = nullptr;
    QLabel* m_cameraModelLabel = nullptr;
    QPushButton* m_btnCameraConnect = nullptr;
    QLabel* m_firmwareTitle = nullptr;
    QLabel* m_currentVersionLabel = nullptr;
    QLabel* m_latestVersionLabel = nullptr;
    QLabel* m_currentFirmwareLabel = nullptr;
    QLabel* m_latestFirmwareLabel = nullptr;
    QLabel* m_textFieldBetweenFrimwareVerisons = nullptr;
    QLabel* m_firmwareCommentLabel = nullptr;
    QPushButton* m_btnFirmwareUpdate = nullptr;
    QLabel* m_connectTitle = nullptr;
    QLabel* m_toRouterLabel = nullptr;
    QLabel* m_routerPicture = nullptr;
    QLabel* m_routerLabel = nullptr;
    QPushButton* m_btnRouter = nullptr;
    SpinnerView* m_spinner = nullptr;

    qint64 m_connectStyle = NoBox;
    bool m_running = false;
    bool m_updateOffered = false;
    bool m_fixedBoxAddress = false;
    // Shared with completions on the link thread, which may outlive the view.
    std::shared_ptr<std::atomic<quint64>> m_latestRun = std::make_shared<std::atomic<quint64>>(0);
};
