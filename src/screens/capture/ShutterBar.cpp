/*
 * Builds the row of controls and keeps their pictures in step with their state. The constructor
 * makes, names and places the widgets, and of their signals it connects just those of the two
 * focus buttons; the rest are reached through the accessors. A focus button's picture depends on
 * its being enabled or held and on the stored step size, so it is worked out again at each press,
 * release and setManualFocusEnabled(). After a change of the step size alone,
 * refreshFocusButtons() has to be called from outside.
 */
#include "screens/capture/ShutterBar.h"

#include "base/ZUNODefaults.h"
#include "capture/ManualFocusRule.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/StopwatchLabel.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ShutterBar::ShutterBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shutterBar"));
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(10);
    // The widgets are created in the same order as they are added to the layout below, because Tab
    // follows the order of creation. A new control needs its place in both.
    m_activeButton = new QPushButton(this);
    m_activeButton->setObjectName(QStringLiteral("activeButton"));
    m_activeButton->setCheckable(true);
    m_activeButton->setText(ZunoTexts::localized("Live View"));
    m_activeButton->setToolTip(ZunoTexts::localized("Live View Switch Tip"));
    m_activeButton->setAccessibleDescription(m_activeButton->toolTip());
    m_activeButton->setIconSize(QSize(28, 28));
    m_autofocusButton = new QPushButton(ZunoTexts::localized("AF"), this);
    m_autofocusButton->setObjectName(QStringLiteral("autofocusButton"));
    m_autofocusButton->setToolTip(ZunoTexts::localized("Autofocus Tip"));
    m_autofocusButton->setAccessibleDescription(m_autofocusButton->toolTip());
    m_quickmenuButton = new QPushButton(ZunoTexts::localized("Quick Menu"), this);
    m_quickmenuButton->setObjectName(QStringLiteral("quickmenuButton"));
    m_quickmenuButton->setToolTip(ZunoTexts::localized("Quick Menu Tip"));
    m_quickmenuButton->setAccessibleDescription(m_quickmenuButton->toolTip());
    m_quickmenuButton->setCheckable(true);
    m_quickmenuButton->setIconSize(QSize(28, 28));

    m_triggerButton = new MouseDownUpButton(this);
    m_triggerButton->setObjectName(QStringLiteral("triggerButton"));
    m_triggerButton->setFlat(true);
    m_triggerButton->setIconSize(QSize(56, 56));
    m_triggerButton->setFixedSize(64, 64);
    setPicture(m_triggerButton, QStringLiteral("icon_button_trigger"));
    m_triggerButton->setToolTip(ZunoTexts::localized("Shutter Tip"));
    // The button has a picture and no text, so the tip also serves as its spoken name.
    m_triggerButton->setAccessibleName(m_triggerButton->toolTip());
    // Space is the shutter's key here: the button itself must not take it.
    m_triggerButton->setFocusPolicy(Qt::NoFocus);

    m_shutterTimer = new StopwatchLabel(this);
    m_shutterTimer->setObjectName(QStringLiteral("shutterTimer"));
    m_shutterTimer->setAccessibleName(ZunoTexts::localized("Exposure Elapsed Time"));
    m_shutterTimer->setStyleSheet(QStringLiteral("QLabel { font: bold 16px; padding: 0 4px; }"));
    // Wide enough for eight characters, plus 8 for the padding of 4 on the left and 4 on the
    // right, so the buttons beside it keep their place as the time runs.
    m_shutterTimer->setMinimumWidth(
        m_shutterTimer->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 8);
    m_shutterTimer->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_shutterTimer->hide();

    // The Nikon burst count beside the shutter while the drive is continuous.
    m_burstLable = new QLabel(this);
    m_burstLable->setObjectName(QStringLiteral("burstLable"));
    m_burstLable->setToolTip(ZunoTexts::localized("Burst Settings"));
    m_burstLable->setAccessibleName(m_burstLable->toolTip());
    m_burstLable->setMinimumWidth(24);
    m_burstLable->setAlignment(Qt::AlignCenter);
    m_burstLable->hide();

    m_nearerButton = new MouseDownUpButton(this);
    m_nearerButton->setObjectName(QStringLiteral("nearerButton"));
    m_nearerButton->setToolTip(ZunoTexts::localized("Focus Nearer Tip"));
    m_nearerButton->setAccessibleName(ZunoTexts::localized("Focus Nearer Name"));
    m_nearerButton->setAccessibleDescription(m_nearerButton->toolTip());
    m_farerButton = new MouseDownUpButton(this);
    m_farerButton->setObjectName(QStringLiteral("farerButton"));
    m_farerButton->setToolTip(ZunoTexts::localized("Focus Farther Tip"));
    m_farerButton->setAccessibleName(ZunoTexts::localized("Focus Farther Name"));
    m_farerButton->setAccessibleDescription(m_farerButton->toolTip());
    for (MouseDownUpButton* button : {m_nearerButton, m_farerButton}) {
        button->setFlat(true);
        // A margin of 4 is left on every side: 44 + 8 = 52 and 28 + 8 = 36. refreshFocusButtons()
        // draws its pictures at this icon size.
        button->setIconSize(QSize(44, 28));
        button->setFixedSize(52, 36);
    }
    bar->addWidget(m_activeButton);
    bar->addWidget(m_autofocusButton);
    bar->addWidget(m_quickmenuButton);
    bar->addStretch(1);
    bar->addWidget(m_triggerButton);
    bar->addWidget(m_shutterTimer);
    bar->addWidget(m_burstLable);
    bar->addWidget(m_nearerButton);
    bar->addWidget(m_farerButton);

    for (MouseDownUpButton* button : {m_nearerButton, m_farerButton}) {
        // The signals are only the occasion: the slot asks both buttons for their state again.
        connect(button, &MouseDownUpButton::mouseDown, this, &ShutterBar::refreshFocusButtons);
        connect(button, &MouseDownUpButton::mouseUp, this, &ShutterBar::refreshFocusButtons);
    }
}

void ShutterBar::setPicture(QPushButton* button, const QString& name) {
    button->setIcon(ZunoIcons::icon(name));
    // A QIcon cannot be asked for the name it was made from, so the name is kept beside it.
    button->setProperty("imageName", name);
}

void ShutterBar::setTriggerPicture(const QString& name) {
    setPicture(m_triggerButton, name);
}

// Only shows the label; hiding it again is done through burstLabel().
void ShutterBar::showBurstCount(qint64 count) {
    m_burstLable->setText(QString::number(count));
    m_burstLable->show();
}

void ShutterBar::runShutterTimer(bool running) {
    if (running) {
        // Reset before start, so that one exposure's time does not run on from the last one's.
        m_shutterTimer->reset();
        m_shutterTimer->start();
        m_shutterTimer->show();
        return;
    }
    m_shutterTimer->stop();
    m_shutterTimer->hide();
}

void ShutterBar::setManualFocusEnabled(bool enabled) {
    m_nearerButton->setEnabled(enabled);
    m_farerButton->setEnabled(enabled);
    // After both setEnabled() calls, since the pictures are chosen from isEnabled().
    refreshFocusButtons();
}

void ShutterBar::refreshFocusButtons() {
    // A step size that was never stored is passed on as no size at all, not as the setting's
    // default, so the rule can tell the two apart.
    const std::optional<long> size = ZUNODefaults::isStored(ZUNODefaults::Settings::focusStepSize)
                                         ? std::optional<long>(ZUNODefaults::focusStepSize())
                                         : std::nullopt;
    for (MouseDownUpButton* button : {m_nearerButton, m_farerButton}) {
        // 0 is disabled, 1 enabled and at rest, 2 held. Disabled is tested first, so a button
        // switched off while it is held gets 0, not 2.
        const int state = !button->isEnabled() ? 0 : button->isHeld() ? 2 : 1;
        const QString name = ManualFocusRule::buttonImage(button == m_nearerButton, state, size);
        // Drawn for the button's own icon size and the screen's pixel ratio, which is why
        // setPicture() is not used; the name has to be recorded here as well.
        button->setIcon(QIcon(ZunoIcons::pixmap(name, button->iconSize(), devicePixelRatioF())));
        button->setProperty("imageName", name);
    }
}
