/*
 * Paints in a fixed order: background, outline, then the paintContent() hook, which shares the
 * same painter. Subclasses therefore draw on top and inherit whatever pen, brush and render hints
 * the earlier steps left. Setters only store a value and schedule a repaint.
 */
#include "widgets/LayerView.h"

#include <QPainter>
#include <QPainterPath>

LayerView::LayerView(QWidget* parent)
    : QWidget(parent) {}

LayerView::LayerView(const QColor& background, QWidget* parent)
    : QWidget(parent) {
    setBackgroundColor(background);
}

void LayerView::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void LayerView::setCornerRadius(qreal radius) {
    m_cornerRadius = qMax<qreal>(0, radius);
    update();
}

void LayerView::setBorderColor(const QColor& color) {
    m_border = color;
    update();
}

void LayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_background.alpha() > 0) {
        painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    }
    if (m_border.alpha() > 0) {
        painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
        painter.setPen(QPen(m_border, 1));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so the half-pixel inset keeps the one-pixel line within
        // the widget instead of half outside it.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius,
                                m_cornerRadius);
    }
    paintContent(painter);
}

void LayerView::paintContent(QPainter&) {}
