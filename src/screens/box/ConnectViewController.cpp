#include "screens/box/ConnectViewController.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/AppState.h"
#include "core/BoxAddress.h"
#include "core/CameraIdentifier.h"
#include "core/FirmwareVersion.h"
#include "link/commands/FirmWareVersionSocketClient.h"
#include "link/commands/RouterConnectSocketClient.h"
#include "screens/box/GuiCall.h"
#include "widgets/BorderedView.h"
#include "widgets/SpinnerView.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kPictureSize = 28;

QLabel* captionLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

BorderedView* sectionBox(QWidget* parent) {
    auto* box = new BorderedView(parent);
    box->setBackgroundColor(ZunoStyle::backgroundColor());
    box->setCornerRadius(4);
    return box;
}

} // namespace

ConnectViewController::ConnectViewController(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ConnectViewController"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ZunoStyle::backgroundColor());
    setPalette(palette);
    buildControls();
    setSectionCaptions();
    m_btnCameraConnect->setEnabled(false);
    m_btnFirmwareUpdate->setEnabled(false);
    updateNetworkControls();
    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationConnectStateChanged, this,
            &ConnectViewController::connectStatusDidChange);
}

void ConnectViewController::connectStatusDidChange() {
    // The application's chain found the box in another state than this
    // screen shows: look again rather than contradict the main window.
    if (isVisible() && !m_running && m_connectStyle != RunFlags::sharedInstance().currConnStatus())
        frimwareConnect();
}

ConnectViewController::~ConnectViewController() {
    // Completions still on their way find no current run and do nothing.
    m_latestRun->fetch_add(1);
}

void ConnectViewController::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);

    // The screen's title, then camera, firmware and network boxes.
    m_connectTitle = captionLabel(this);
    QFont titleFont = m_connectTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_connectTitle->setFont(titleFont);
    layout->addWidget(m_connectTitle);
    layout->addSpacing(4);

    // Camera: the model (or why there is none) and the connect button.
    m_cameraTitle = captionLabel(this);
    layout->addWidget(m_cameraTitle);
    auto* cameraBox = sectionBox(this);
    auto* cameraRow = new QHBoxLayout(cameraBox);
    cameraRow->setContentsMargins(14, 12, 14, 12);
    m_statusPicture = new QLabel(cameraBox);
    m_statusPicture->setFixedSize(kPictureSize, kPictureSize);
    m_cameraModelLabel = new QLabel(cameraBox);
    m_cameraModelLabel->setObjectName(QStringLiteral("cameraModelLabel"));
    m_cameraModelLabel->setMinimumHeight(30);
    m_cameraModelLabel->setContentsMargins(8, 0, 8, 0);
    m_cameraModelLabel->setStyleSheet(
        QStringLiteral("#cameraModelLabel { border: 1px solid white; border-radius: 3px; }"));
    m_btnCameraConnect = new QPushButton(cameraBox);
    m_btnCameraConnect->setObjectName(QStringLiteral("btnCameraConnect"));
    connect(m_btnCameraConnect, &QPushButton::clicked, this, [this] {
        if (m_connectStyle != CameraConnected)
            refreshButtonAction();
    });
    cameraRow->addWidget(m_statusPicture);
    cameraRow->addWidget(m_cameraModelLabel, 1);
    cameraRow->addWidget(m_btnCameraConnect);
    layout->addWidget(cameraBox);

    // Firmware: the box's version against the carried one.
    m_firmwareTitle = captionLabel(this);
    layout->addWidget(m_firmwareTitle);
    auto* firmwareBox = sectionBox(this);
    auto* firmwareGrid = new QGridLayout(firmwareBox);
    firmwareGrid->setContentsMargins(14, 12, 14, 12);
    m_currentVersionLabel = new QLabel(firmwareBox);
    m_latestVersionLabel = new QLabel(firmwareBox);
    m_currentFirmwareLabel = new QLabel(firmwareBox);
    m_currentFirmwareLabel->setObjectName(QStringLiteral("currentFirmwareLabel"));
    m_latestFirmwareLabel = new QLabel(firmwareBox);
    m_latestFirmwareLabel->setObjectName(QStringLiteral("latestFirmwareLabel"));
    m_textFieldBetweenFrimwareVerisons = new QLabel(QStringLiteral("→"), firmwareBox);
    m_firmwareCommentLabel = new QLabel(firmwareBox);
    m_firmwareCommentLabel->setObjectName(QStringLiteral("firmwareCommentLabel"));
    m_firmwareCommentLabel->setWordWrap(true);
    // Room for one line even while empty, so the boxes below stay put.
    m_firmwareCommentLabel->setMinimumHeight(m_firmwareCommentLabel->fontMetrics().height());
    m_btnFirmwareUpdate = new QPushButton(firmwareBox);
    m_btnFirmwareUpdate->setObjectName(QStringLiteral("btnFirmwareUpdate"));
    m_btnFirmwareUpdate->setToolTip(ZunoTexts::localized("Firmware Update Later"));
    connect(m_btnFirmwareUpdate, &QPushButton::clicked, this,
            &ConnectViewController::firmwareUpdateRequested);
    firmwareGrid->addWidget(m_currentVersionLabel, 0, 0);
    firmwareGrid->addWidget(m_latestVersionLabel, 0, 2);
    firmwareGrid->addWidget(m_currentFirmwareLabel, 1, 0);
    firmwareGrid->addWidget(m_textFieldBetweenFrimwareVerisons, 1, 1, Qt::AlignCenter);
    firmwareGrid->addWidget(m_latestFirmwareLabel, 1, 2);
    firmwareGrid->addWidget(m_firmwareCommentLabel, 2, 0, 1, 3);
    firmwareGrid->addWidget(m_btnFirmwareUpdate, 1, 3);
    firmwareGrid->setColumnStretch(0, 1);
    firmwareGrid->setColumnMinimumWidth(1, 40);
    firmwareGrid->setColumnStretch(2, 1);
    layout->addWidget(firmwareBox);

    // Network: which Wi-Fi the box has joined.
    layout->addSpacing(8);
    auto* routerBox = sectionBox(this);
    auto* routerRow = new QHBoxLayout(routerBox);
    routerRow->setContentsMargins(14, 12, 14, 12);
    m_routerPicture = new QLabel(routerBox);
    m_routerPicture->setFixedSize(kPictureSize, kPictureSize);
    m_toRouterLabel = new QLabel(routerBox);
    m_routerLabel = new QLabel(routerBox);
    m_routerLabel->setObjectName(QStringLiteral("routerLabel"));
    m_btnRouter = new QPushButton(routerBox);
    m_btnRouter->setObjectName(QStringLiteral("btnRouter"));
    m_btnRouter->setToolTip(ZunoTexts::localized("Network Setup Later"));
    connect(m_btnRouter, &QPushButton::clicked, this, &ConnectViewController::routerWindow);
    routerRow->addWidget(m_routerPicture);
    routerRow->addWidget(m_toRouterLabel);
    routerRow->addWidget(m_routerLabel, 1);
    routerRow->addWidget(m_btnRouter);
    layout->addWidget(routerBox);
    layout->addStretch(1);

    m_spinner = new SpinnerView(this);
    m_spinner->resize(160, 160);
    m_spinner->hide();

    m_currentVersionLabel->setText(ZunoTexts::localized("Current Version"));
    m_latestVersionLabel->setText(ZunoTexts::localized("New Version"));
    m_btnFirmwareUpdate->setText(ZunoTexts::localized("Update"));
    m_toRouterLabel->setText(ZunoTexts::localized("To Router"));
    m_btnRouter->setText(ZunoTexts::localized("Connect"));
    m_btnCameraConnect->setText(ZunoTexts::localized("Connect"));
    setMinimumSize(480, 400);
}

void ConnectViewController::setSectionCaptions() {
    m_cameraTitle->setText(ZunoTexts::localized("Camera Title"));
    m_firmwareTitle->setText(ZunoTexts::localized("Firmware Title"));
    m_connectTitle->setText(ZunoTexts::localized("Connect"));
}

void ConnectViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window coming back from the task bar is no new appearance.
    if (event->spontaneous())
        return;
    setSectionCaptions();
    frimwareConnect();
}

void ConnectViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void ConnectViewController::showSpinner(bool shown) {
    m_spinner->setVisible(shown);
    if (shown)
        m_spinner->raise();
}

void ConnectViewController::frimwareConnect() {
    const quint64 run = m_latestRun->fetch_add(1) + 1;
    m_running = true;
    showSpinner(true);
    cameraDetectWithCompleteBlock(run, [this, run](bool usable) { showDetection(run, usable); });
}

void ConnectViewController::cameraDetectWithCompleteBlock(quint64 run,
                                                          std::function<void(bool)> done) {
    QPointer<ConnectViewController> self(this);
    const auto latest = m_latestRun;
    CameraIdentifier::identify(
        0,
        [self, run, done = std::move(done)](const CameraIdentifier::Result& result) {
            onGuiThread(self, [run, done, result](ConnectViewController* view) {
                if (!view->isLatestRun(run) || result.overtaken)
                    return;
                switch (result.status) {
                case CameraIdentifier::CameraReady:
                    view->m_connectStyle = CameraConnected;
                    break;
                case CameraIdentifier::BoxWithoutCamera:
                    view->m_connectStyle = NoCamera;
                    break;
                default:
                    view->m_connectStyle = NoBox;
                    break;
                }
                done(result.status == CameraIdentifier::CameraReady);
            });
        },
        [latest, run] { return latest->load() == run; }, CameraIdentifier::Forgetting::ScreenRules);
}

void ConnectViewController::showDetection(quint64 run, bool usable) {
    m_btnCameraConnect->setEnabled(true);
    if (usable) {
        m_cameraModelLabel->setText(ZUNODefaults::cameraModel());
        setTextColor(m_cameraModelLabel, ZunoStyle::textColor());
        m_statusPicture->setPixmap(
            ZunoIcons::pixmap(QStringLiteral("ico_checkmark"), kPictureSize, devicePixelRatioF()));
        // Connected: the button only states it; there is nothing to connect.
        m_btnCameraConnect->setText(ZunoTexts::localized("Connect"));
        m_btnCameraConnect->setEnabled(false);
        if (const QString model = ZUNODefaults::cameraModel(); !model.isEmpty())
            AppState::sharedInstance().noteConnectedCameraModel(model);
        Q_EMIT cameraIdentified(ZUNODefaults::cameraModel());
        firmwareVersion(run);
        return;
    }
    m_cameraModelLabel->setText(
        ZunoTexts::localized(m_connectStyle == NoCamera ? "No Camera Error" : "No ZUNO Error"));
    setTextColor(m_cameraModelLabel, ZunoStyle::warningColor());
    m_statusPicture->setPixmap(
        ZunoIcons::pixmap(QStringLiteral("ico_cancel_pressed"), kPictureSize, devicePixelRatioF()));
    showUnknownFirmware();
    m_btnCameraConnect->setText(ZunoTexts::localized("Refresh Camera"));
    if (m_connectStyle == NoBox) {
        // What we knew about the box's network is gone with it.
        m_routerLabel->clear();
    }
    finishRun(run);
}

void ConnectViewController::showUnknownFirmware() {
    m_updateOffered = false;
    m_btnFirmwareUpdate->setEnabled(false);
    m_currentFirmwareLabel->setText(ZunoTexts::localized("Unknown"));
    m_latestFirmwareLabel->setText(QString::fromLatin1(FirmwareVersion::kLatest));
    setTextColor(m_currentFirmwareLabel, ZunoStyle::warningColor());
    setTextColor(m_latestFirmwareLabel, ZunoStyle::warningColor());
    m_latestFirmwareLabel->show();
    m_latestVersionLabel->show();
    m_textFieldBetweenFrimwareVerisons->show();
    m_firmwareCommentLabel->clear();
}

void ConnectViewController::firmwareVersion(quint64 run) {
    QPointer<ConnectViewController> self(this);
    FirmWareVersionSocketClient::sharedClient().firmwareVersion(
        [self, run](std::optional<QString> version, OptionalError error) {
            onGuiThread(self, [run, version, error](ConnectViewController* view) {
                if (!view->isLatestRun(run))
                    return;
                // A failed read leaves the stored version alone: an empty
                // version would read as 0 and offer an update for a box whose
                // firmware nobody knows.
                const bool known = !error.has_value();
                if (known)
                    ZUNODefaults::setFirmWareVersion(version.value_or(QString()));
                if (view->m_connectStyle == CameraConnected)
                    view->showFirmware(ZUNODefaults::firmWareVersion(), known);
                else
                    view->showUnknownFirmware();
                view->currentRouter(run);
            });
        });
}

void ConnectViewController::showFirmware(const QString& version, bool known) {
    if (!known) {
        showUnknownFirmware();
        return;
    }
    const QColor grey = ZunoStyle::secondaryTextColor();
    m_currentFirmwareLabel->setText(version);
    m_latestFirmwareLabel->setText(QString::fromLatin1(FirmwareVersion::kLatest));
    setTextColor(m_currentFirmwareLabel, grey);
    const bool upToDate = FirmwareVersion::isUpToDate(version);
    m_latestFirmwareLabel->setVisible(!upToDate);
    m_latestVersionLabel->setVisible(!upToDate);
    m_textFieldBetweenFrimwareVerisons->setVisible(!upToDate);
    if (upToDate) {
        m_firmwareCommentLabel->setText(ZunoTexts::localized("Firmware Footer"));
        setTextColor(m_firmwareCommentLabel, ZunoStyle::accentColor());
        setTextColor(m_latestFirmwareLabel, grey);
    } else {
        m_firmwareCommentLabel->setText(ZunoTexts::localized("Has New Version"));
        setTextColor(m_firmwareCommentLabel, ZunoStyle::warningColor());
        setTextColor(m_latestFirmwareLabel, ZunoStyle::warningColor());
    }
    m_updateOffered = !upToDate;
    // The update flow is not part of this build yet; the button stays off
    // (its tooltip says so) rather than pretending to update.
    m_btnFirmwareUpdate->setEnabled(false);
}

void ConnectViewController::currentRouter(quint64 run) {
    QPointer<ConnectViewController> self(this);
    RouterConnectSocketClient::sharedClient().getRouterConnectedCompletionBlock(
        [self, run](std::optional<QString> ssid) {
            onGuiThread(self, [run, ssid](ConnectViewController* view) {
                if (!view->isLatestRun(run))
                    return;
                ZUNODefaults::setCurrentRouter(ssid.value_or(QStringLiteral("")));
                view->m_routerLabel->setText(ZUNODefaults::currentRouter());
                view->finishRun(run);
            });
        });
}

void ConnectViewController::finishRun(quint64 run) {
    if (!isLatestRun(run))
        return;
    showSpinner(false);
    m_running = false;
    updateNetworkControls();
    Q_EMIT chainFinished(m_connectStyle);
}

void ConnectViewController::updateNetworkControls() {
    const bool joined = m_connectStyle != NoBox && !m_routerLabel->text().isEmpty();
    m_routerPicture->setPixmap(
        ZunoIcons::pixmap(joined ? QStringLiteral("wifi_3") : QStringLiteral("wifi_0"),
                          kPictureSize, devicePixelRatioF()));
    // The network screen is not part of this build yet; see the tooltip.
    m_btnRouter->setEnabled(false);
}

void ConnectViewController::routerWindow() {
    if (m_connectStyle == CameraConnected)
        Q_EMIT networkRequested();
}

void ConnectViewController::refreshButtonAction() {
    if (!m_fixedBoxAddress)
        ZUNODefaults::setIPAddress(BoxAddress::startupAddress());
    frimwareConnect();
}
