/*
 * Adds size limits and animated collapsing to a splitter. Each pane has an entry in m_bounds at
 * the same index, so panes must be added through addPane() and removed together. Collapsing
 * shrinks a pane to zero, hides it and then restores its limits; expanding shows it at zero and
 * grows it to its remembered extent. One animation runs at a time, and requests made meanwhile are
 * refused.
 */
#include "widgets/SplitViewController.h"

SplitViewController::SplitViewController(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setChildrenCollapsible(false);
    setHandleWidth(1);
}

int SplitViewController::addPane(QWidget* pane, int minimumExtent, int maximumExtent,
                                 bool collapsible) {
    Bounds bounds;
    bounds.minimum = qMax(0, minimumExtent);
    // A maximum below the minimum is raised to it, so 200 and 100 give a pane fixed at 200.
    bounds.maximum = qMax(bounds.minimum, maximumExtent);
    bounds.collapsible = collapsible;
    bounds.lastExtent = bounds.minimum;
    addWidget(pane);
    m_bounds.append(bounds);
    const int index = count() - 1;
    applyBounds(index);
    // Fixed panes get no stretch, leaving resizes of the window to the others.
    if (bounds.minimum == bounds.maximum)
        setStretchFactor(index, 0);
    else
        setStretchFactor(index, 1);
    return index;
}

int SplitViewController::addFixedPane(QWidget* pane, int extent, bool collapsible) {
    return addPane(pane, extent, extent, collapsible);
}

void SplitViewController::removeAllPanes() {
    // The animation addresses its pane by index, so it has to stop before the panes go.
    if (m_animation)
        m_animation->stop();
    // Deleting a pane also takes it out of the splitter, so the next one moves to index 0.
    while (count() > 0)
        delete widget(0);
    m_bounds.clear();
}

bool SplitViewController::isPaneCollapsed(int index) const {
    // isHidden() reports the pane's own hidden flag, so the answer holds even while the window is
    // not shown.
    return index >= 0 && index < count() && widget(index)->isHidden();
}

bool SplitViewController::isAnimating() const {
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

int SplitViewController::extentOf(QWidget* pane) const {
    return orientation() == Qt::Horizontal ? pane->width() : pane->height();
}

void SplitViewController::applyBounds(int index) {
    QWidget* pane = widget(index);
    const Bounds& b = m_bounds[index];
    if (orientation() == Qt::Horizontal) {
        pane->setMinimumWidth(b.minimum);
        pane->setMaximumWidth(b.maximum);
    } else {
        pane->setMinimumHeight(b.minimum);
        pane->setMaximumHeight(b.maximum);
    }
}

void SplitViewController::setPaneExtent(int index, int extent) {
    QWidget* pane = widget(index);
    // During the animation the pane passes below its minimum.
    if (orientation() == Qt::Horizontal) {
        pane->setMinimumWidth(extent);
        pane->setMaximumWidth(extent);
    } else {
        pane->setMinimumHeight(extent);
        pane->setMaximumHeight(extent);
    }
    QList<int> s = sizes();
    const int delta = extent - s[index];
    s[index] = extent;
    // Give or take the difference from the first other visible pane that is not fixed.
    for (int i = 0; i < s.size(); ++i) {
        if (i != index && !widget(i)->isHidden()) {
            s[i] = qMax(0, s[i] - delta);
            if (m_bounds[i].minimum != m_bounds[i].maximum)
                break;
        }
    }
    setSizes(s);
}

void SplitViewController::finish(int index, bool collapsed) {
    if (index >= count())
        return;
    QWidget* pane = widget(index);
    // Hidden before the limits return; a visible pane would spring back to its minimum.
    if (collapsed)
        pane->hide();
    applyBounds(index);
    emit collapseFinished(index, collapsed);
}

bool SplitViewController::setPaneCollapsed(int index, bool collapsed, bool animated) {
    if (isAnimating() || index < 0 || index >= count() || !m_bounds[index].collapsible ||
        isPaneCollapsed(index) == collapsed)
        return false;
    Bounds& b = m_bounds[index];
    QWidget* pane = widget(index);
    int from = 0;
    int to = 0;
    if (collapsed) {
        // Remembered for the next expansion, within the limits: a pane 240 wide reopens at 240.
        b.lastExtent = qBound(b.minimum, extentOf(pane), b.maximum);
        from = extentOf(pane);
    } else {
        to = qBound(b.minimum, b.lastExtent, b.maximum);
        // Squeezed to zero before it is shown, so it does not flash at full size.
        setPaneExtent(index, 0);
        pane->show();
    }
    // Sent before any movement; collapseFinished() follows at the end. A collapsing pane still
    // counts as not collapsed until then.
    emit paneCollapsedChanged(index, collapsed);
    // The jump also serves when the splitter is not visible, as nobody would see the movement.
    if (!animated || m_duration == 0 || !isVisible()) {
        if (!collapsed) {
            applyBounds(index);
            setPaneExtent(index, to);
        }
        finish(index, collapsed);
        return true;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(m_duration);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, index](const QVariant& v) { setPaneExtent(index, v.toInt()); });
    connect(animation, &QVariantAnimation::finished, this,
            [this, index, collapsed] { finish(index, collapsed); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}

bool SplitViewController::togglePane(int index, bool animated) {
    // A bad index reads as not collapsed here and is then refused by setPaneCollapsed(), which
    // returns false.
    return setPaneCollapsed(index, !isPaneCollapsed(index), animated);
}
