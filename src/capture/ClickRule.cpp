/*
 * Sorts presses by one pending mark, which the first press sets and either a left double click or
 * the single-click timer clears.
 */
#include "capture/ClickRule.h"

ClickRule::Press ClickRule::mouseDown(QPointF point, bool leftButton, int clickCount) {
    m_downPoint = point;
    if (!m_pending) {
        m_pending = true;
        return Press::ScheduleSingle;
    }
    if (leftButton && clickCount == 2) {
        m_pending = false;
        return Press::Double;
    }
    return Press::Ignored;
}

bool ClickRule::singleClickTimerFired(bool locked, long liveViewZoom) {
    m_pending = false;
    return !locked && liveViewZoom <= 0;
}
