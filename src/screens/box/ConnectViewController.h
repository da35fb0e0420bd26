#pragma once

#include "core/ConnectionCheck.h"

#include <QWidget>

class QLabel;
class QPushButton;
class SpinnerView;

// The connection screen: whether the box and a camera answer, which camera it
// is, the box's firmware against the one the application carries, and the
// network the box is on. Every time it is shown it runs its own chain
// (ConnectionCheck: identification, firmware version, network) and shows the
// chain's states; the chain can be cancelled from the connect button.
class ConnectViewController : public QWidget {
    Q_OBJECT
public:
    // Outcome of the last detection.
    enum ConnectStyle : qint64 {
        NoBox = ConnectionCheck::NoBox,
        NoCamera = ConnectionCheck::NoCamera,
        CameraConnected = ConnectionCheck::CameraConnected
    };

    explicit ConnectViewController(QWidget* parent = nullptr);
    ~ConnectViewController() override;

    qint64 connectStyle() const { return m_check.connectStyle(); }
    // A chain started here has not finished yet.
    bool isRunning() const { return m_check.isRunning(); }
    // The box's firmware is older than the carried one and a camera is
    // connected: the update would be offered once the update flow exists.
    bool isFirmwareUpdateOffered() const { return m_updateOffered; }
    ConnectionCheck& connectionCheck() { return m_check; }

    // The application was given its box (--box, --demo): refresh keeps the
    // address the application set instead of deriving one.
    void setFixedBoxAddress(bool fixed) { m_fixedBoxAddress = fixed; }
    bool hasFixedBoxAddress() const { return m_fixedBoxAddress; }

    // The next appearance shows what the application's connection chain has
    // just found instead of asking the box again.
    void adoptChainOutcomeOnShow() { m_adoptOnShow = true; }

    // While a firmware update runs, its update, connect and network buttons
    // stay off; when it ends the screen looks again.
    void setFirmwareUpdateRunning(bool running);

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
    void placeSpinner();
    void connectButtonClicked();

    // The chain's states.
    void showSearching(const QString& address);
    void showDetection();
    void showFirmware();
    void showUnknownFirmware();
    void showRouter(const QString& name);
    void showFinished();
    void showCancelled();
    void routerWindow();
    void updateNetworkControls();

    ConnectionCheck m_check;

    QLabel* m_cameraTitle = nullptr;
    QWidget* m_cameraBox = nullptr;
    QLabel* m_statusPicture = nullptr;
    QLabel* m_cameraModelLabel = nullptr;
    QLabel* m_boxAddressLabel = nullptr;
    QPushButton* m_btnCameraConnect = nullptr;
    QLabel* m_firmwareTitle = nullptr;
    QLabel* m_currentVersionLabel = nullptr;
    QLabel* m_latestVersionLabel = nullptr;
    QLabel* m_currentFirmwareLabel = nullptr;
    QLabel* m_latestFirmwareLabel = nullptr;
    QLabel* m_textFieldBetweenFrimwareVerisons = nullptr;
    QLabel* m_firmwareCommentLabel = nullptr;
    QLabel* m_firmwareUpdateNote = nullptr;
    QPushButton* m_btnFirmwareUpdate = nullptr;
    QLabel* m_connectTitle = nullptr;
    QLabel* m_toRouterLabel = nullptr;
    QLabel* m_routerPicture = nullptr;
    QLabel* m_routerLabel = nullptr;
    QPushButton* m_btnRouter = nullptr;
    SpinnerView* m_spinner = nullptr;

    bool m_updateOffered = false;
    bool m_firmwareUpdateRunning = false;
    bool m_fixedBoxAddress = false;
    bool m_adoptOnShow = false;
};
