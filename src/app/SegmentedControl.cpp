/*
 * Draws and runs a row of checkable buttons, at most one of them checked. An exclusive button
 * group holds the selection, and no copy of it is kept elsewhere. Each button is registered in the
 * group under its position, so the group's ids serve as segment numbers both in the lookups and in
 * the click signal. The buttons paint themselves so that neighbours join into one shape. A factory
 * installed with the first control gives the row and its buttons their accessible roles.
 */
#include "app/SegmentedControl.h"

#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// One segment: the selected one filled with the highlight colour, the others
// with the button colour, the ends rounded.
class SegmentButton : public QToolButton {
public:
    enum class Position { First, Middle, Last, Only };
    SegmentButton(Position position, QWidget* parent)
        : QToolButton(parent)
        , m_position(position) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px outline on pixel centres and keeps it inside the
        // widget: a width of 100 gives a box from 0.5 to 99.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = 5;
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        // Square off the inner ends so that the segments join.
        if (m_position == Position::Middle || m_position == Position::Last)
            path.addRect(box.adjusted(0, 0, -box.width() / 2, 0));
        // A middle segment takes both rectangles and so loses its rounding altogether; a first one
        // squares only its right half.
        if (m_position == Position::Middle || m_position == Position::First)
            path.addRect(box.adjusted(box.width() / 2, 0, 0, 0));
        // The added rectangles overlap the rounded box. Under the default odd-even rule the
        // overlap would count as outside; winding keeps it solid, and simplified() then merges the
        // parts so that drawPath strokes no inner edges.
        path.setFillRule(Qt::WindingFill);
        path = path.simplified();
        const QPalette& pal = palette();
        QColor fill = isChecked() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button);
        if (isDown() && !isChecked())
            fill = fill.darker(120);
        painter.fillPath(path, fill);
        painter.setPen(QPen(pal.color(QPalette::Mid), 1));
        painter.drawPath(path);
        painter.setPen(isChecked() ? pal.color(QPalette::HighlightedText)
                                   : pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                               QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

    QSize sizeHint() const override {
        const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
        // A 50 px text would need 78 px and gets the minimum of 88; a 70 px text gets 98.
        return {qMax(88, text.width() + 28), text.height() + 12};
    }

private:
    Position m_position;
};

// The switch is announced as a tab list with page tabs, not as check boxes:
// one page is shown at a time, and the checked one is the selected tab.
class SegmentAccessible : public QAccessibleWidget {
public:
    explicit SegmentAccessible(SegmentButton* button)
        : QAccessibleWidget(button, QAccessible::PageTab) {}
    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        // The label stands in only when the base class has no name to offer.
        if (t == QAccessible::Name && own.isEmpty())
            return button()->text();
        return own;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = state.selectable = true;
        state.checked = state.selected = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // click() takes the route of a mouse click, so the group moves the selection and
            // segmentClicked is emitted. A press on a disabled segment ends here without effect.
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor accepts only a SegmentButton.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* segmentAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("SegmentedControl") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
    // SegmentButton has no Q_OBJECT, so its meta-object reports QToolButton; the dynamic_cast
    // tells segments from ordinary tool buttons.
    if (className == QLatin1String("QToolButton")) {
        if (auto* segment = dynamic_cast<SegmentButton*>(object))
            return new SegmentAccessible(segment);
    }
    // Null leaves the object to other factories and Qt's own interfaces.
    return nullptr;
}

} // namespace

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this)) {
    // The factory list is process-wide, so the static initialiser registers this one once, however
    // many controls are built.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(segmentAccessible);
        return true;
    }();
    (void)accessibleInstalled;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        using Position = SegmentButton::Position;
        // The single-label test comes first because i == 0 holds there too. Three labels give
        // First, Middle, Last.
        const Position position = labels.size() == 1       ? Position::Only
                                  : i == 0                 ? Position::First
                                  : i == labels.size() - 1 ? Position::Last
                                                           : Position::Middle;
        auto* button = new SegmentButton(position, this);
        button->setText(labels.at(i));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(button);
        m_group->addButton(button, i);
    }
    // idClicked follows clicks, not setChecked(), so setSelectedSegment() emits nothing, while a
    // click on the segment already selected is still reported.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::segmentClicked);
}

int SegmentedControl::segmentCount() const {
    return int(m_group->buttons().size());
}

int SegmentedControl::selectedSegment() const {
    // Gives -1 while no segment is checked, as after construction.
    return m_group->checkedId();
}

void SegmentedControl::setSelectedSegment(int index) {
    // The group returns null for an unknown index, which leaves the selection as it was.
    if (QAbstractButton* button = m_group->button(index))
        button->setChecked(true);
}

void SegmentedControl::setSegmentEnabled(int index, bool enabled) {
    if (QAbstractButton* button = m_group->button(index))
        button->setEnabled(enabled);
}

bool SegmentedControl::isSegmentEnabled(int index) const {
    const QAbstractButton* button = m_group->button(index);
    return button && button->isEnabled();
}

QAbstractButton* SegmentedControl::segment(int index) const {
    return m_group->button(index);
}
