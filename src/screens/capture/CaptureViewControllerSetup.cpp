// The capture workspace's set-up: the status readouts, the quick menu over
// live view, following the connection state and pausing live view while a
// firmware image is sent.
#include "screens/capture/CaptureViewController.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/LiveViewSession.h"
#include "core/AppState.h"
#include "core/BoxActivity.h"
#include "programs/ReadoutRefresh.h"
#include "screens/capture/LiveViewPane.h"
#include "screens/capture/ProgramHost.h"
#include "screens/capture/ShutterBar.h"
#include "screens/capture/ToolDrawerView.h"
#include "screens/programs/DefaultView.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
constexpr QSize kBatterySize(32, 16);
// Bulb, focus stacking, time-lapse and bracketing: each has a panel of its own.
const QList<long> kProgramModes = {103, 104, 106, 108};

QLabel* makeReadoutLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(QStringLiteral("N/A"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(60);
    return label;
}
} // namespace

void CaptureViewController::buildSetupViews(QBoxLayout* layout) {
    m_readoutRefresh = new ReadoutRefresh(this, m_clock);
    m_readoutRefresh->setAutoText(ZunoTexts::localized("Auto"));

    auto* status = new QHBoxLayout;
    status->setSpacing(16);
    m_shutterSpeedLabel = makeReadoutLabel(this, "shutterSpeedLabel");
    m_apertureLabel = makeReadoutLabel(this, "apertureLabel");
    m_isoLabel = makeReadoutLabel(this, "isoLabel");
    m_exposureCompLabel = makeReadoutLabel(this, "exposureCompLabel");
    m_batteryImageView = new QLabel(this);
    m_batteryImageView->setObjectName(QStringLiteral("batteryImageView"));
    m_batteryImageView->setFixedSize(kBatterySize);
    for (QLabel* label : {m_shutterSpeedLabel, m_apertureLabel, m_isoLabel, m_exposureCompLabel})
        status->addWidget(label);
    status->addStretch(1);
    status->addWidget(m_batteryImageView);
    layout->addItem(status);

    // Until the first property load ends the camera's values are not known.
    m_quickMenuReady = !AppState::sharedInstance().isFirstLoading();
}

void CaptureViewController::connectSetup() {
    connect(m_readoutRefresh, &ReadoutRefresh::readoutsChanged, this,
            &CaptureViewController::showReadouts);
    connect(m_bar->quickmenuButton(), &QPushButton::clicked, this,
            &CaptureViewController::quickMenuClickAtion);
    connect(NotificationCenter::sharedInstance(), &NotificationCenter::ZUNOPROPERTIESLOADFINISHED,
            this, &CaptureViewController::propertyLoadFinished);
    m_featureMode = AppState::sharedInstance().featureMode();
    connect(NotificationCenter::sharedInstance(), &NotificationCenter::ZUNOFEATUREMODECHANGED, this,
            [this](const QVariantMap& info) {
                bool ok = false;
                const long mode = info.value(QStringLiteral("featuremode")).toString().toLong(&ok);
                if (ok)
                    featureModeDidChanged(mode);
            });
    // May be emitted off the GUI thread: the context makes the call queued.
    connect(&BoxActivity::sharedInstance(), &BoxActivity::firmwareUploadingChanged, this,
            &CaptureViewController::firmwareUploadingChanged);
    showReadouts();
}

void CaptureViewController::showReadouts() {
    const ReadoutRefresh::Readouts& r = m_readoutRefresh->readouts();
    const auto orNa = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("N/A") : text;
    };
    // The readouts show bare values; a reader hears each with its caption.
    const auto show = [](QLabel* label, const char* caption, const QString& text) {
        label->setText(text);
        label->setAccessibleName(
            ZunoTexts::localized("Readout Accessible Name", {ZunoTexts::localized(caption), text}));
    };
    show(m_shutterSpeedLabel, "Shutter Speed", orNa(r.shutterSpeed));
    show(m_apertureLabel, "Aperture", orNa(r.aperture));
    show(m_isoLabel, "ISO", orNa(r.iso));
    show(m_exposureCompLabel, "Exposure Compensation", orNa(r.exposureCompensation));
    const QString picture =
        r.batteryPicture.isEmpty() ? QStringLiteral("ico_battery_0") : r.batteryPicture;
    m_batteryImageView->setPixmap(ZunoIcons::pixmap(picture, kBatterySize, devicePixelRatioF()));
    m_batteryImageView->setProperty("imageName", picture);
    // The picture alone cannot be read: its name carries the level.
    m_batteryImageView->setAccessibleName(
        r.batteryLevel > 0
            ? ZunoTexts::localized("Battery Level Name", {QString::number(r.batteryLevel)})
            : ZunoTexts::localized("Battery Unknown Name"));
}

void CaptureViewController::connectStatusDidChange() {
    const bool usable = RunFlags::sharedInstance().currConnStatus() == 2;
    // Over a page, the page's own connection hints show while no camera is
    // usable.
    if (m_page)
        setVisible(usable);
    // Every connection chain reports its state, also when nothing changed:
    // reacting each time would stop live view and close panels every poll.
    if (m_lastUsable == usable)
        return;
    m_lastUsable = usable;
    if (!usable) {
        m_autoStart.connectionLost(isActivating());
        disable();
        return;
    }
    enable();
    // The start-up preference and a drop's resumption, once the switch can
    // be used; the check on appearing came before the camera.
    if (m_autoStart.cameraReady(AppState::sharedInstance().isFirstLoading(),
                                ZUNODefaults::liveviewAtStartup(), isActivating()) &&
        m_bar->activeButton()->isEnabled()) {
        setLiveViewSwitch(true);
        activeButtonClickAction(true);
    }
    showTimeLapseOnTheBox();
}

void CaptureViewController::setConnectedControls(bool connected) {
    hideQuickMenu();
    m_bar->quickmenuButton()->setEnabled(connected && m_quickMenuReady);
    m_bar->quickmenuButton()->setIcon(
        ZunoIcons::icon(connected ? QStringLiteral("icon_button_quickmenu")
                                  : QStringLiteral("icon_button_quickmenu_disabled")));
    if (connected) {
        m_readoutRefresh->refresh();
        if (m_appeared)
            m_readoutRefresh->startFollowing();
    } else {
        m_readoutRefresh->stopFollowing();
        m_readoutRefresh->showDisconnected();
    }
}

void CaptureViewController::propertyLoadFinished() {
    AppState::sharedInstance().setIsFirstLoading(false);
    m_quickMenuReady = true;
    m_bar->quickmenuButton()->setEnabled(m_lastUsable.value_or(false));
}

void CaptureViewController::hideQuickMenu() {
    if (m_defaultView)
        m_defaultView->hide();
    m_programs->hideCurrent();
    m_bar->quickmenuButton()->setChecked(false);
}

DefaultView* CaptureViewController::ensureDefaultView() {
    if (!m_defaultView) {
        m_defaultView = new DefaultView(m_liveView);
        m_defaultView->setObjectName(QStringLiteral("defaultView"));
        m_defaultView->hide();
    }
    return m_defaultView;
}

void CaptureViewController::addDefault() {
    addProgramPanel(ensureDefaultView());
    m_programs->setCurrent(m_defaultView);
    m_defaultView->reload();
}

void CaptureViewController::quickMenuClickAtion() {
    if (kProgramModes.contains(AppState::sharedInstance().featureMode())) {
        // The button shows and hides the program's own panel.
        QWidget* panel = m_programs->current();
        if (!panel) {
            m_bar->quickmenuButton()->setChecked(false);
            return;
        }
        const bool show = panel->isHidden();
        if (show)
            addProgramPanel(panel);
        else
            panel->hide();
        m_bar->quickmenuButton()->setChecked(show);
        return;
    }
    DefaultView* panel = ensureDefaultView();
    // The shooting mode decides the entries; a mode without any has no menu.
    panel->clearEntries();
    if (panel->quickMenuDatas().isEmpty() || panel->isVisible()) {
        hideQuickMenu();
        return;
    }
    addDefault();
    m_bar->quickmenuButton()->setChecked(true);
}

void CaptureViewController::mousePressEvent(QMouseEvent* event) {
    // A click on the workspace's background closes the panel.
    hideQuickMenu();
    QWidget::mousePressEvent(event);
}

void CaptureViewController::applySuspension() {
    if (!isActivating())
        return;
    const bool suspend = m_suspendedAway || BoxActivity::sharedInstance().isFirmwareUploading();
    if (suspend != m_session->isSuspended())
        m_session->setSuspended(suspend);
}

void CaptureViewController::firmwareUploadingChanged(bool uploading) {
    // Frames would queue behind the image or reach a box that is flashing.
    applySuspension();
    m_bar->activeButton()->setEnabled(m_lastUsable.value_or(false) && !uploading);
}
