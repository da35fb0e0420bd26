/*
 * Builds three fixed rows of caption, pop-up button and exposure control, then fills them from the
 * entries chosen by the shooting mode. reload() drops the cached list, redraws the captions and
 * starts a chain in which loadEntry() moves on to the next row once a control has answered. The
 * ticket taken at the start travels along the chain, so one that a newer reload has replaced ends
 * without touching further rows.
 */
#include "screens/programs/DefaultView.h"

#include "base/NotificationCenter.h"
#include "base/ZUNOGlobal.h"
#include "link/table/CameraConfigModel.h"
#include "programs/ExposureControl.h"
#include "programs/ExposureControlRule.h"
#include "screens/programs/MasterPopUpButton.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

DefaultView::DefaultView(QWidget* parent)
    : LayerView(ZunoStyle::backgroundColor(), parent) {
    setObjectName(QStringLiteral("quickMenu"));
    // A panel of its own over the moving picture: opaque, framed, rounded,
    // so that its captions and menus are read against it, not the frame.
    setBorderColor(ZunoStyle::borderColor());
    setCornerRadius(8);
    setFixedSize(kWidth, kHeight);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setVerticalSpacing(18);
    for (int i = 0; i < 3; ++i) {
        auto* control = new ExposureControl(this);
        auto* caption = new QLabel(this);
        auto* button = new MasterPopUpButton(control, this);
        button->setMinimumWidth(220);
        layout->addWidget(caption, i, 0);
        layout->addWidget(button, i, 1);
        // The quick menu is the controls' delegate: a value the camera
        // accepted refreshes the panel's row and the readouts.
        connect(control, &ExposureControl::currentValueChanged, this, [](long getCode) {
            Q_EMIT NotificationCenter::sharedInstance()->NotificationPropertyRefresh(
                QString::number(getCode));
        });
        m_controls << control;
        m_captions << caption;
        m_buttons << button;
    }
    layout->setRowStretch(3, 1);
}

// The list is read once and kept, so captions and loading work from the same entries until
// reload() or clearEntries() drops it.
QList<PropertyRowDefinition> DefaultView::quickMenuDatas() {
    if (!m_entries)
        m_entries = ProgramLists::quickMenuEntries(ZUNOGlobal::sharedInstance().shootingMode());
    return *m_entries;
}

void DefaultView::reload() {
    m_entries.reset();
    refreshViews();
    loadEntry(0, m_loads.begin());
}

void DefaultView::refreshViews() {
    const QList<PropertyRowDefinition> entries = quickMenuDatas();
    for (int i = 0; i < 3 && i < entries.size(); ++i)
        m_captions[i]->setText(ZunoTexts::localized(entries[i].label));
    // Without a count the rows keep the visibility they had; a count of 2 shows rows 0 and 1 and
    // hides row 2.
    if (const std::optional<int> visible = ProgramLists::quickMenuVisibleCount(entries.size())) {
        for (int i = 0; i < 3; ++i) {
            m_captions[i]->setVisible(i < *visible);
            m_buttons[i]->setVisible(i < *visible);
        }
    }
}

void DefaultView::loadEntry(int i, const RunToken::Ticket& ticket) {
    const QList<PropertyRowDefinition> entries = quickMenuDatas();
    // A pause begun before a newer reload can still run out; its old ticket stops that chain here,
    // without loaded().
    if (!ticket.isCurrent())
        return;
    // With two entries, indexes 0 and 1 load and index 2 lands here, so loaded() comes one pause
    // after the last answer. An empty list gets here at index 0 and emits it while reload() is
    // still running.
    if (i >= 3 || i >= entries.size()) {
        Q_EMIT loaded();
        return;
    }
    const PropertyRowDefinition& entry = entries[i];
    const ExposureControlRule::Codes codes = ExposureControlRule::codesFor(
        entry.label, entry.getCode, entry.setCode, CameraConfigModel::isNikon());
    m_controls[i]->load(codes.get, codes.set, entry.label, [this, i, ticket](OptionalError) {
        // The next control whatever this one's result, after a pause.
        QTimer::singleShot(m_pauseMs, this, [this, i, ticket] { loadEntry(i + 1, ticket); });
    });
}
