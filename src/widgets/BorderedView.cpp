/*
 * Draws a one-pixel border from the paintContent() hook, with its own colour apart from
 * LayerView's outline, and keeps content off that pixel through contentRect().
 */
#include "widgets/BorderedView.h"

#include "widgets/ZunoStyle.h"

#include <QPainter>

BorderedView::BorderedView(QWidget* parent)
    : LayerView(parent)
    , m_borderColor(ZunoStyle::borderColor()) {}

void BorderedView::setBorderColor(const QColor& color) {
    m_borderColor = color;
    update();
}

void BorderedView::setBorderVisible(bool visible) {
    m_borderVisible = visible;
    update();
}

QRect BorderedView::contentRect() const {
    return m_borderVisible ? rect().adjusted(1, 1, -1, -1) : rect();
}

void BorderedView::paintContent(QPainter& painter) {
    if (!m_borderVisible)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_borderColor, 1));
    // The pen reaches one pixel past the rectangle's size, so a 100x50 view needs 99x49 to keep
    // its right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
