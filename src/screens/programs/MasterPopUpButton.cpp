/*
 * A combo box that mirrors an exposure control: it copies the control's items, selection and
 * enabled state, and passes the user's picks to it. The control holds the truth, so a pick moves
 * the box only once the control reports it.
 */
#include "screens/programs/MasterPopUpButton.h"

#include "programs/ExposureControl.h"
#include "widgets/ZunoTexts.h"

#include <QSignalBlocker>

MasterPopUpButton::MasterPopUpButton(ExposureControl* control, QWidget* parent)
    : QComboBox(parent)
    , m_control(control) {
    setEnabled(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(6);
    connect(m_control, &ExposureControl::changed, this, &MasterPopUpButton::refresh);
    // activated comes from user picks alone, so the index changes made in code don't send
    // anything. If item 3 is shown and 5 is picked, 5 goes to the control and the box returns to
    // 3.
    connect(this, &QComboBox::activated, this, [this](int tag) {
        setToolTip(QString());
        // Until the camera accepts it the value shown stays the camera's.
        const int shown = m_control->selectedItem();
        m_control->chooseItem(tag);
        const QSignalBlocker block(this);
        setCurrentIndex(shown);
    });
    connect(m_control, &ExposureControl::currentValueChanged, this,
            [this] { setToolTip(QString()); });
    connect(m_control, &ExposureControl::sendFailed, this, [this](const QString& reason) {
        setToolTip(ZunoTexts::localized(QStringLiteral("Property Refused"), {reason}));
    });
    refresh();
}

// Permission and the control's own state must both hold for the box to be enabled.
void MasterPopUpButton::setAllowed(bool allowed) {
    m_allowed = allowed;
    refresh();
}

void MasterPopUpButton::refresh() {
    const QSignalBlocker block(this);
    const auto& items = m_control->menu().items;
    // Items are rebuilt only when a title or the count differs. Signals are blocked throughout, so
    // listeners don't take the rebuild for a new choice.
    bool same = count() == items.size();
    for (int i = 0; same && i < count(); ++i)
        same = itemText(i) == items[i].title;
    if (!same) {
        clear();
        for (const auto& item : items)
            addItem(item.title);
    }
    setCurrentIndex(m_control->selectedItem());
    setEnabled(m_allowed && m_control->isEnabled());
}
