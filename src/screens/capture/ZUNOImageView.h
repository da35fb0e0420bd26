#pragma once

#include "capture/ClickRule.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class PeakingOverlayView;

// The transparent overlay kept exactly over the displayed live-view picture:
// it carries the focus frame and turns clicks into a single click (after the
// platform's double-click interval) or a double click (a zoom step). Points
// are in the overlay's own coordinates, y downwards.
class ZUNOImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZUNOImageView(QWidget* parent = nullptr);

    // The live-view zoom step now (single clicks are ignored while zoomed).
    void setZoomProvider(std::function<long()> provider) { m_zoom = std::move(provider); }
    PeakingOverlayView* focusView() const { return m_focusView; }
    bool isPerformDouble() const { return m_rule.isPerformDouble(); }
    QPointF downPoint() const { return m_rule.downPoint(); }

signals:
    void mouseEnded(QPointF downPoint);
    void doubleClicked(long zoomStep, QPointF downPoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void press(QMouseEvent* event, int clickCount);
    void singleClickTimerFired();
    long zoom() const { return m_zoom ? m_zoom() : 0; }

    ClickRule m_rule;
    QTimer m_singleClick;
    std::function<long()> m_zoom;
    PeakingOverlayView* m_focusView;
    bool m_locked = false; // a click callback is running
};
