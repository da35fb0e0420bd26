#pragma once

#include <algorithm>

#include <QPointF>

// The live-view overlay's click rules: a single click acts only once the
// double-click interval has passed without a second click; a second left
// click within it is a double click (a zoom step) instead.
class ClickRule {
public:
    enum class Press {
        ScheduleSingle, // start the single-click timer
        Double,         // cancel it and run the double-click action
        Ignored,        // a click is already pending
    };
    Press mouseDown(QPointF point, bool leftButton, int clickCount);

    // The single-click timer fired. The pending mark is cleared whatever
    // happens next, so a click ignored while zoomed cannot leave
    // click-to-focus dead. True when the single-click action runs.
    bool singleClickTimerFired(bool locked, long liveViewZoom);

    bool isPerformDouble() const { return m_pending; }
    QPointF downPoint() const { return m_downPoint; }

    // The deepest zoom step offered: 10x, which the cameras' live view
    // knows beside 5x (the simulator goes on to 15x, no camera model does).
    static constexpr long kMostZoomStep = 2;
    // A double click zooms in one step (1x, 5x, 10x), then back out.
    static long nextZoomStep(long liveViewZoom) {
        return liveViewZoom < kMostZoomStep ? std::max(liveViewZoom, -1L) + 1 : 0;
    }

private:
    QPointF m_downPoint;
    bool m_pending = false;
};
