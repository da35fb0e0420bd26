#pragma once

#include <QPointer>
#include <QSplitter>
#include <QVariantAnimation>

// A split view whose panes may have a fixed or bounded extent (the 200-point
// property panel) and may be collapsed and expanded, optionally animated. A
// collapsed pane is hidden and gives its space to the others; expanding brings
// it back at the extent it had, within its bounds. While one collapse or expand
// animation runs, further requests are refused.
class SplitViewController : public QSplitter {
    Q_OBJECT
public:
    explicit SplitViewController(Qt::Orientation orientation = Qt::Horizontal,
                                 QWidget* parent = nullptr);

    // Appends a pane with the extent bounds along the split (in points) and
    // whether the user may collapse it; returns its index.
    int addPane(QWidget* pane, int minimumExtent = 0, int maximumExtent = QWIDGETSIZE_MAX,
                bool collapsible = true);
    // A pane exactly `extent` long (minimum = maximum).
    int addFixedPane(QWidget* pane, int extent, bool collapsible = true);
    // Deletes every pane.
    void removeAllPanes();

    bool isPaneCollapsed(int index) const;
    // Starts collapsing or expanding pane `index`; false, and nothing changes,
    // when an animation is running, the index is out of range, the pane is not
    // collapsible or is already in that state.
    bool setPaneCollapsed(int index, bool collapsed, bool animated = true);
    bool togglePane(int index, bool animated = true);

    bool isAnimating() const;
    int animationDuration() const { return m_duration; }
    void setAnimationDuration(int ms) { m_duration = qMax(0, ms); }

signals:
    void paneCollapsedChanged(int index, bool collapsed);
    // Emitted when a collapse or expand has fully finished (also without animation).
    void collapseFinished(int index, bool collapsed);

private:
    struct Bounds {
        int minimum = 0;
        int maximum = QWIDGETSIZE_MAX;
        bool collapsible = true;
        int lastExtent = 0;
    };
    int extentOf(QWidget* pane) const;
    void applyBounds(int index);
    void setPaneExtent(int index, int extent);
    void finish(int index, bool collapsed);

    QList<Bounds> m_bounds;
    QPointer<QVariantAnimation> m_animation;
    int m_duration = 250;
};
