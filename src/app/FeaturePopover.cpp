/*
 * Builds a popup grid with one checkable button per picker entry and reports clicks as mode
 * numbers. The map m_buttons, filled in the constructor and keyed by mode, is what the later calls
 * work on: setChosenMode sets the check marks, featureEnableCheck the enabled states and tooltips.
 * A click toggles the button's own mark and emits a signal, nothing more. Hiding the picker,
 * whatever the cause, emits the closing signal.
 */
#include "app/FeaturePopover.h"

#include "base/ZUNOGlobal.h"
#include "core/FeatureEnableRule.h"
#include "core/FeatureModes.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QGridLayout>
#include <QHideEvent>
#include <QScreen>
#include <QToolButton>

namespace {
constexpr int kColumns = 3;
constexpr int kIconExtent = 40;
} // namespace

FeaturePopover::FeaturePopover(QWidget* parent)
    : QFrame(parent, Qt::Popup) {
    setFrameShape(QFrame::StyledPanel);
    setObjectName(QStringLiteral("featurePopover"));
    setAutoFillBackground(true);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    int index = 0;
    for (const auto& entry : FeatureModes::pickerEntries()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("feature%1").arg(entry.mode));
        button->setText(ZunoTexts::localized(entry.captionKey));
        // One colour for all programs, the accent for the chosen one: the
        // feature button's pictures are drawn highlighted already.
        button->setIcon(
            ZunoIcons::tintedIcon(FeatureModes::imageFor(entry.mode).value_or(QString()),
                                  ZunoStyle::textColor(), ZunoStyle::accentColor()));
        button->setIconSize(QSize(kIconExtent, kIconExtent));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setMinimumWidth(96);
        const long mode = entry.mode;
        connect(button, &QToolButton::clicked, this,
                [this, mode] { Q_EMIT featureModeDidChanged(mode); });
        // Fills row by row: index 4 gives row 4 / 3 = 1 and column 4 % 3 = 1.
        layout->addWidget(button, index / kColumns, index % kColumns);
        m_buttons.insert(mode, button);
        ++index;
    }
}

void FeaturePopover::featureEnableCheck() {
    const QSet<long> enabled = FeatureEnableRule::enabledModesNow();
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        it.value()->setEnabled(enabled.contains(it.key()));
        const QString why = FeatureEnableRule::disabledReasonNow(it.key());
        // An empty reason also clears a tooltip left from an earlier check.
        it.value()->setToolTip(why.isEmpty() ? QString() : ZunoTexts::localized(why));
    }
    ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    global.initHdrVlidePropertys(global.shootingModeHDR());
}

// Goes through all buttons because they form no exclusive group: a click toggles one and leaves
// the others as they were.
void FeaturePopover::setChosenMode(long mode) {
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setChecked(it.key() == mode);
}

QPoint FeaturePopover::placement(const QPoint& belowAnchor, const QSize& size,
                                 const QRect& bounds) {
    QPoint topLeft(belowAnchor.x() - size.width() / 2, belowAnchor.y() + 4);
    // QRect::right() is left + width - 1, hence the + 1. With bounds from 0 and 900 wide, a picker
    // 320 wide may start at 580 at most; an anchor at x 850 asks for 690 and gets 580. A picker
    // wider than the bounds skips this, as qBound needs its minimum not above its maximum.
    if (size.width() <= bounds.width())
        topLeft.setX(qBound(bounds.left(), topLeft.x(), bounds.right() + 1 - size.width()));
    return topLeft;
}

void FeaturePopover::popUpBelow(const QWidget* anchor) {
    // Polished first: the style may still change the size hint.
    ensurePolished();
    adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    QRect bounds = anchor->window()->frameGeometry();
    if (width() > bounds.width() && anchor->screen())
        bounds = anchor->screen()->availableGeometry();
    move(placement(below, size(), bounds));
    show();
}

void FeaturePopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    Q_EMIT popoverDidClose();
}
