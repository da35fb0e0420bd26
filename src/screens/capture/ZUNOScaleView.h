#pragma once

#include "capture/FocusGeometry.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class PeakingOverlayView;

// The zoom navigator: the whole picture in small (the last frame before the
// zoom), 0.3 of the overlay on each axis in its lower-right corner while live
// view is zoomed, with the camera's focus frame, the zoomed area, in it. A click moves the zoomed
// area there; points are in its own coordinates, y downwards, as displayed.
class ZUNOScaleView : public QWidget {
    Q_OBJECT
public:
    explicit ZUNOScaleView(QWidget* parent = nullptr);

    static constexpr int kUsedForNavigator = -2;
    int usedFor() const { return kUsedForNavigator; }

    void setScaleFocusViewWithModel(const FocusModel& model, FocusGeometry::Brand brand,
                                    bool mirror, qint64 rotate);
    // The whole picture shown; a frame taken while not zoomed.
    void setPicture(const QImage& picture);
    QImage picture() const { return m_picture; }
    // The small frame goes away for a second (a zoom step is under way).
    void hideScaleFocusViewForAWhile();
    bool hideScaleFocusView() const { return m_hideFrame; }
    PeakingOverlayView* scaleFocusView() const { return m_frame; }
    QPointF downPoint() const { return m_downPoint; }
    void setDownPoint(QPointF point) { m_downPoint = point; }

signals:
    void mouseEnded(QPointF point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PeakingOverlayView* m_frame;
    QTimer m_unhide;
    QImage m_picture;
    QPointF m_downPoint;
    bool m_hideFrame = false;
};
