/*
 * Lays out the connection screen and keeps it in step with one ConnectionCheck, m_check. A run
 * begins when the screen appears, on a press of the button, when the application's own chain
 * disagrees with what is shown, or when a firmware update ends. The signals of the check then
 * drive the show... methods, which write the labels and buttons for each state. connectStyle() is
 * read from the check and not stored here, so the handlers decide from the check's present
 * outcome. m_updateOffered and m_firmwareUpdateRunning together decide whether the update button
 * is on.
 */
#include "screens/box/ConnectViewController.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/BoxAddress.h"
#include "core/FirmwareVersion.h"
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

#include <algorithm>

namespace {

// Used both as the fixed size of the two picture labels and as the size of the pixmaps asked for,
// so the two have to change together.
constexpr int kPictureSize = 28;
constexpr int kSpinnerExtent = 160;

QLabel* captionLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Changes only the WindowText role, the one a QLabel paints its text with, on a copy of the
// label's palette, so the other colours stay as they were.
void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The box is owned by its parent widget. Callers put their own layout on it and make it the parent
// of the controls inside.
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
    // Has to come before the calls below: they dereference the labels and buttons that
    // buildControls creates.
    buildControls();
    setSectionCaptions();
    // Both buttons start off because nothing is known yet. showSearching turns the connect button
    // on, and showFirmware alone can turn the update button on.
    m_btnCameraConnect->setEnabled(false);
    m_btnFirmwareUpdate->setEnabled(false);
    updateNetworkControls();
    // Connected after the controls exist, since each of these handlers writes to them. The
    // handlers take little or nothing from the signal itself and ask m_check for the rest.
    connect(&m_check, &ConnectionCheck::started, this, &ConnectViewController::showSearching);
    connect(&m_check, &ConnectionCheck::identified, this, &ConnectViewController::showDetection);
    connect(&m_check, &ConnectionCheck::firmwareRead, this, &ConnectViewController::showFirmware);
    connect(&m_check, &ConnectionCheck::routerRead, this, &ConnectViewController::showRouter);
    connect(&m_check, &ConnectionCheck::finished, this, &ConnectViewController::showFinished);
    connect(&m_check, &ConnectionCheck::cancelled, this, &ConnectViewController::showCancelled);
    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationConnectStateChanged, this,
            &ConnectViewController::connectStatusDidChange);
}

ConnectViewController::~ConnectViewController() = default;

// Does nothing while the screen is hidden, because the next showEvent brings it up to date, nor
// while a chain runs here, because that chain will give a newer answer. With equal styles there is
// nothing to correct, and a new run would only hide a valid result behind the spinner.
void ConnectViewController::connectStatusDidChange() {
    // The application's chain found the box in another state than this
    // screen shows: look again rather than contradict the main window.
    if (isVisible() && !isRunning() &&
        connectStyle() != RunFlags::sharedInstance().currConnStatus())
        frimwareConnect();
}

void ConnectViewController::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);

    // The screen's title, then camera, firmware and network boxes.
    m_connectTitle = captionLabel(this);
    QFont titleFont = m_connectTitle->font();
    // Scaled from the caption font and not fixed, so a 10 point caption font gives a 14 point
    // title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_connectTitle->setFont(titleFont);
    layout->addWidget(m_connectTitle);
    layout->addSpacing(4);

    // Camera: the model (or why there is none), the box tried, and the
    // connect button.
    m_cameraTitle = captionLabel(this);
    layout->addWidget(m_cameraTitle);
    auto* cameraBox = sectionBox(this);
    m_cameraBox = cameraBox;
    auto* cameraRow = new QHBoxLayout(cameraBox);
    cameraRow->setContentsMargins(14, 12, 14, 12);
    m_statusPicture = new QLabel(cameraBox);
    // The fixed size keeps the text beside the picture from shifting when showSearching clears the
    // pixmap.
    m_statusPicture->setFixedSize(kPictureSize, kPictureSize);
    // A plain label: it states the camera, nothing to type into.
    m_cameraModelLabel = new QLabel(cameraBox);
    m_cameraModelLabel->setObjectName(QStringLiteral("cameraModelLabel"));
    m_cameraModelLabel->setWordWrap(true);
    QFont modelFont = m_cameraModelLabel->font();
    modelFont.setBold(true);
    m_cameraModelLabel->setFont(modelFont);
    m_boxAddressLabel = new QLabel(cameraBox);
    m_boxAddressLabel->setObjectName(QStringLiteral("boxAddressLabel"));
    setTextColor(m_boxAddressLabel, ZunoStyle::secondaryTextColor());
    auto* cameraText = new QVBoxLayout;
    cameraText->setSpacing(2);
    cameraText->addWidget(m_cameraModelLabel);
    cameraText->addWidget(m_boxAddressLabel);
    m_btnCameraConnect = new QPushButton(cameraBox);
    m_btnCameraConnect->setObjectName(QStringLiteral("btnCameraConnect"));
    // One button serves for connecting, cancelling and refreshing. The handler picks the action
    // from the state of the check, not from the text on the button.
    connect(m_btnCameraConnect, &QPushButton::clicked, this,
            &ConnectViewController::connectButtonClicked);
    cameraRow->addWidget(m_statusPicture);
    cameraRow->addLayout(cameraText, 1);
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
    // Why the update button is off while an update is due.
    m_firmwareUpdateNote = new QLabel(firmwareBox);
    m_firmwareUpdateNote->setObjectName(QStringLiteral("firmwareUpdateNote"));
    m_firmwareUpdateNote->setWordWrap(true);
    m_firmwareUpdateNote->setText(ZunoTexts::localized("Firmware Screen Later"));
    setTextColor(m_firmwareUpdateNote, ZunoStyle::secondaryTextColor());
    m_firmwareUpdateNote->hide();
    m_btnFirmwareUpdate = new QPushButton(firmwareBox);
    m_btnFirmwareUpdate->setObjectName(QStringLiteral("btnFirmwareUpdate"));
    // Forwards the click as a signal. This screen does not start the update itself; it learns of
    // one through setFirmwareUpdateRunning.
    connect(m_btnFirmwareUpdate, &QPushButton::clicked, this,
            &ConnectViewController::firmwareUpdateRequested);
    // Four columns: current version, arrow, latest version, update button. Captions are in row 0
    // and the values beneath them in row 1, while the comment and the note span all four columns.
    // Columns 0 and 2 share the spare width equally, and the arrow's column keeps at least 40
    // pixels even when the arrow is hidden.
    firmwareGrid->addWidget(m_currentVersionLabel, 0, 0);
    firmwareGrid->addWidget(m_latestVersionLabel, 0, 2);
    firmwareGrid->addWidget(m_currentFirmwareLabel, 1, 0);
    firmwareGrid->addWidget(m_textFieldBetweenFrimwareVerisons, 1, 1, Qt::AlignCenter);
    firmwareGrid->addWidget(m_latestFirmwareLabel, 1, 2);
    firmwareGrid->addWidget(m_firmwareCommentLabel, 2, 0, 1, 4);
    firmwareGrid->addWidget(m_firmwareUpdateNote, 3, 0, 1, 4);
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
    connect(m_btnRouter, &QPushButton::clicked, this, &ConnectViewController::routerWindow);
    routerRow->addWidget(m_routerPicture);
    routerRow->addWidget(m_toRouterLabel);
    routerRow->addWidget(m_routerLabel, 1);
    routerRow->addWidget(m_btnRouter);
    layout->addWidget(routerBox);
    layout->addStretch(1);

    // Belongs to no layout, as it has to lie over the boxes. Its size is therefore set here and
    // its position by placeSpinner.
    m_spinner = new SpinnerView(this);
    m_spinner->setObjectName(QStringLiteral("connectSpinner"));
    m_spinner->resize(kSpinnerExtent, kSpinnerExtent);
    // An opaque panel: what it covers is the last run's, not this one's.
    m_spinner->setBackgroundColor(ZunoStyle::backgroundColor().darker(140));
    m_spinner->setCornerRadius(25);
    m_spinner->hide();

    m_currentVersionLabel->setText(ZunoTexts::localized("Current Version"));
    m_latestVersionLabel->setText(ZunoTexts::localized("New Version"));
    m_btnFirmwareUpdate->setText(ZunoTexts::localized("Update"));
    m_toRouterLabel->setText(ZunoTexts::localized("To Router"));
    m_btnRouter->setText(ZunoTexts::localized("Connect"));
    m_btnCameraConnect->setText(ZunoTexts::localized("Connect"));
    setMinimumSize(480, 420);
}

// Runs at construction and again at each fresh appearance, unlike the button and version captions,
// which buildControls sets once.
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
    if (m_adoptOnShow) {
        // Good for one appearance only: cleared before use, so the next showing runs a chain of
        // its own again.
        m_adoptOnShow = false;
        m_check.adoptChainOutcome();
        return;
    }
    frimwareConnect();
}

// No layout moves the spinner, so it has to be centred again whenever the size changes.
void ConnectViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSpinner();
}

void ConnectViewController::placeSpinner() {
    // Below the camera box, which says what is being looked for, over the
    // firmware and network boxes, which wait for the answer.
    const int top = m_cameraBox->geometry().bottom();
    // Centres the spinner in the space under the camera box. With a height of 420, a top of 130
    // and a spinner 160 high, 130 pixels are spare and y is 130 + 65 = 195. With a height of 280
    // the spare room is -10, and the max keeps y at 130 so the spinner does not slide up over the
    // camera box.
    const int y = top + std::max(0, (height() - top - m_spinner->height()) / 2);
    m_spinner->move((width() - m_spinner->width()) / 2, y);
}

void ConnectViewController::showSpinner(bool shown) {
    m_spinner->setVisible(shown);
    // Placed again at each showing, because the camera box may have changed height since the last
    // time, and raised so that it covers its sibling widgets.
    if (shown) {
        placeSpinner();
        m_spinner->raise();
    }
}

void ConnectViewController::frimwareConnect() {
    m_check.start();
}

// A running chain is cancelled; an idle screen without a camera refreshes. When idle and
// connected, a click has no effect, which matches the disabled button showFinished leaves.
void ConnectViewController::connectButtonClicked() {
    if (isRunning())
        m_check.cancel();
    else if (connectStyle() != CameraConnected)
        refreshButtonAction();
}

// Clears what the camera box said about the previous run. The firmware and network texts are left
// in place under the spinner until later states replace them. The address label is hidden because
// the search text already names the address.
void ConnectViewController::showSearching(const QString& address) {
    showSpinner(true);
    m_cameraModelLabel->setText(ZunoTexts::localized(QStringLiteral("Searching Box"), {address}));
    setTextColor(m_cameraModelLabel, ZunoStyle::secondaryTextColor());
    m_boxAddressLabel->clear();
    m_boxAddressLabel->hide();
    m_statusPicture->clear();
    // While it looks, the button stops the looking.
    m_btnCameraConnect->setText(ZunoTexts::localized("Cancel"));
    m_btnCameraConnect->setEnabled(true);
}

// Shows the outcome of the identification. With a camera it gives the model and returns early,
// leaving the firmware box to showFirmware. Otherwise it gives the reason and marks the firmware
// as unknown at once.
void ConnectViewController::showDetection() {
    m_boxAddressLabel->setText(
        ZunoTexts::localized(QStringLiteral("Box Address"), {m_check.boxAddress()}));
    m_boxAddressLabel->show();
    if (connectStyle() == CameraConnected) {
        m_cameraModelLabel->setText(ZUNODefaults::cameraModel());
        setTextColor(m_cameraModelLabel, ZunoStyle::textColor());
        m_statusPicture->setPixmap(
            ZunoIcons::pixmap(QStringLiteral("ico_checkmark"), kPictureSize, devicePixelRatioF()));
        Q_EMIT cameraIdentified(ZUNODefaults::cameraModel());
        return;
    }
    // CameraConnected has already returned, so after NoCamera the remaining style is NoBox. That
    // is split in two: a box that stayed silent is named by its address, and otherwise the general
    // message is used.
    QString why;
    if (connectStyle() == NoCamera)
        why = ZunoTexts::localized("No Camera Error");
    else if (m_check.boxIsSilent())
        why = ZunoTexts::localized(QStringLiteral("Box Silent"), {m_check.boxAddress()});
    else
        why = ZunoTexts::localized("No ZUNO Error");
    m_cameraModelLabel->setText(why);
    setTextColor(m_cameraModelLabel, ZunoStyle::warningColor());
    m_statusPicture->setPixmap(
        ZunoIcons::pixmap(QStringLiteral("ico_cancel_pressed"), kPictureSize, devicePixelRatioF()));
    showUnknownFirmware();
    // An empty router label is what updateNetworkControls reads as not joined. With NoCamera the
    // text is kept, because the box itself did answer.
    if (connectStyle() == NoBox)
        m_routerLabel->clear();
}

// Withdraws any update offer and shows both versions in the warning colour. The three show() calls
// are needed because showFirmware hides these widgets when the firmware is up to date, and that
// may have been the previous result.
void ConnectViewController::showUnknownFirmware() {
    m_updateOffered = false;
    m_btnFirmwareUpdate->setEnabled(false);
    m_firmwareUpdateNote->hide();
    m_currentFirmwareLabel->setText(ZunoTexts::localized("Unknown"));
    m_latestFirmwareLabel->setText(QString::fromLatin1(FirmwareVersion::kLatest));
    setTextColor(m_currentFirmwareLabel, ZunoStyle::warningColor());
    setTextColor(m_latestFirmwareLabel, ZunoStyle::warningColor());
    m_latestFirmwareLabel->show();
    m_latestVersionLabel->show();
    m_textFieldBetweenFrimwareVerisons->show();
    m_firmwareCommentLabel->clear();
}

void ConnectViewController::showFirmware() {
    // A version counts only with a camera connected and a version actually read. Failing either,
    // the screen falls back to the unknown state, which also turns the update button off.
    if (connectStyle() != CameraConnected || !m_check.firmwareKnown()) {
        showUnknownFirmware();
        return;
    }
    const QColor grey = ZunoStyle::secondaryTextColor();
    // Both versions are brought to one form before display, so that they can be compared by eye.
    // The decision below does not rest on these texts but on firmwareUpToDate().
    const FirmwareVersion::Pair versions = FirmwareVersion::inOneForm(
        m_check.firmwareVersion(), QString::fromLatin1(FirmwareVersion::kLatest));
    m_currentFirmwareLabel->setText(versions.current);
    m_latestFirmwareLabel->setText(versions.latest);
    setTextColor(m_currentFirmwareLabel, grey);
    const bool upToDate = m_check.firmwareUpToDate();
    // When up to date, the latest version, its caption and the arrow would only repeat the current
    // one, so the three are hidden together.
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
    // The offer is remembered apart from the button's state: during a running update the button is
    // off while isFirmwareUpdateOffered() can still be true.
    m_updateOffered = !upToDate;
    // Not while an update runs: one update at a time.
    m_btnFirmwareUpdate->setEnabled(m_updateOffered && !m_firmwareUpdateRunning);
    m_firmwareUpdateNote->hide();
}

// Sets the name only. The Wi-Fi picture follows when showFinished or showCancelled calls
// updateNetworkControls, which looks at this text.
void ConnectViewController::showRouter(const QString& name) {
    m_routerLabel->setText(name);
}

void ConnectViewController::showFinished() {
    showSpinner(false);
    if (connectStyle() == CameraConnected) {
        // Connected: the button only states it; there is nothing to connect.
        m_btnCameraConnect->setText(ZunoTexts::localized("Connect"));
        m_btnCameraConnect->setEnabled(false);
    } else {
        m_btnCameraConnect->setText(ZunoTexts::localized("Refresh Camera"));
        m_btnCameraConnect->setEnabled(true);
    }
    updateNetworkControls();
    // Emitted last, so a listener finds the spinner gone and the buttons already set for this
    // outcome.
    Q_EMIT chainFinished(connectStyle());
}

// Leaves the screen ready for another search. Unlike showFinished it emits no chainFinished, and
// the firmware box keeps the texts it had.
void ConnectViewController::showCancelled() {
    showSpinner(false);
    m_cameraModelLabel->setText(
        ZunoTexts::localized(QStringLiteral("Search Cancelled"), {m_check.boxAddress()}));
    setTextColor(m_cameraModelLabel, ZunoStyle::secondaryTextColor());
    m_btnCameraConnect->setText(ZunoTexts::localized("Refresh Camera"));
    m_btnCameraConnect->setEnabled(true);
    updateNetworkControls();
}

// Has to run after the router label is final, since it derives the picture from that text. The
// picture needs only a box and a network name, whereas the button also needs a camera and no
// running update. With NoCamera and a name, for example, the picture is wifi_3 and the button
// stays off.
void ConnectViewController::updateNetworkControls() {
    const bool joined = connectStyle() != NoBox && !m_routerLabel->text().isEmpty();
    m_routerPicture->setPixmap(
        ZunoIcons::pixmap(joined ? QStringLiteral("wifi_3") : QStringLiteral("wifi_0"),
                          kPictureSize, devicePixelRatioF()));
    m_btnRouter->setEnabled(connectStyle() == CameraConnected && !m_firmwareUpdateRunning);
}

void ConnectViewController::setFirmwareUpdateRunning(bool running) {
    // Stored before anything else because showFirmware and updateNetworkControls read it. A chain
    // that runs during the update therefore does not switch the update or network button back on.
    m_firmwareUpdateRunning = running;
    if (running) {
        m_btnFirmwareUpdate->setEnabled(false);
        m_btnCameraConnect->setEnabled(false);
        // Only hidden or busy screens skip the new look when the update ends: a hidden one is
        // refreshed by its next showEvent, and a running chain is left to finish.
        m_btnRouter->setEnabled(false);
    } else if (isVisible() && !isRunning()) {
        // The box has changed: look again, which sets every button afresh.
        frimwareConnect();
    }
}

// Tests the style again because the button keeps its state from the last run while a new chain is
// under way, and the camera may be gone by then.
void ConnectViewController::routerWindow() {
    if (connectStyle() == CameraConnected)
        Q_EMIT networkRequested();
}

void ConnectViewController::refreshButtonAction() {
    // Without this test a box address given by the application would be overwritten in the
    // defaults. The new address is stored before the chain starts.
    if (!m_fixedBoxAddress)
        ZUNODefaults::setIPAddress(BoxAddress::startupAddress());
    frimwareConnect();
}
