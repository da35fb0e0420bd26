/*
 * Sorts left clicks into single and double ones and emits a signal for each. Every press goes
 * through press(), where ClickRule decides; a single click waits on a timer, because a second
 * press may still make it a double. m_locked is set while a signal is being emitted, so a click
 * arriving from a nested event loop does not start another action.
 */
#include "screens/capture/ZUNOImageView.h"

#include "screens/capture/PeakingOverlayView.h"

#include <QApplication>
#include <QMouseEvent>

ZUNOImageView::ZUNOImageView(QWidget* parent)
    : QWidget(parent)
    , m_focusView(new PeakingOverlayView(this)) {
    setObjectName(QStringLiteral("eventImageView"));
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    m_focusView->setObjectName(QStringLiteral("focusView"));
    m_focusView->hide();
    m_singleClick.setSingleShot(true);
    connect(&m_singleClick, &QTimer::timeout, this, &ZUNOImageView::singleClickTimerFired);
}

void ZUNOImageView::mousePressEvent(QMouseEvent* event) {
    press(event, 1);
}

void ZUNOImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The platform has judged it a double click: one whose first press did
    // not reach the overlay (it had just been shown) still counts as one.
    if (!m_rule.isPerformDouble())
        m_rule.mouseDown(event->position(), event->button() == Qt::LeftButton, 1);
    press(event, 2);
}

void ZUNOImageView::press(QMouseEvent* event, int clickCount) {
    event->accept();
    switch (m_rule.mouseDown(event->position(), event->button() == Qt::LeftButton, clickCount)) {
    case ClickRule::Press::ScheduleSingle:
        m_singleClick.start(QApplication::doubleClickInterval());
        break;
    case ClickRule::Press::Double:
        // The first press of the pair may have left the timer running; without the stop a single
        // click would follow the double.
        m_singleClick.stop();
        if (!m_locked) {
            m_locked = true;
            emit doubleClicked(ClickRule::nextZoomStep(zoom()), m_rule.downPoint());
            m_locked = false;
        }
        break;
    case ClickRule::Press::Ignored:
        break;
    }
}

void ZUNOImageView::singleClickTimerFired() {
    // The rule gets the lock and the zoom step as they are now, at the timeout, not as they were
    // at the press.
    if (!m_rule.singleClickTimerFired(m_locked, zoom()))
        return;
    m_locked = true;
    emit mouseEnded(m_rule.downPoint());
    m_locked = false;
}
