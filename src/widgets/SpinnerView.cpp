/*
 * A timer steps m_position round the spokes, and each step repaints the view with the brightness
 * shifted by one. Showing and hiding the view start and stop that timer, so a hidden spinner costs
 * no repaints. Progress is separate state: it changes only through setProgress() and does not
 * affect the turning.
 */
#include "widgets/SpinnerView.h"

#include <QPainter>
#include <QtMath>

SpinnerView::SpinnerView(QWidget* parent)
    : QWidget(parent) {
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, &SpinnerView::advance);
}

void SpinnerView::setLineCount(int count) {
    m_lineCount = qMax(1, count);
    // Keeps the bright spoke in range when the count shrinks: position 9 with 5 spokes becomes 4.
    // The minimum of one above keeps this remainder from dividing by zero.
    m_position %= m_lineCount;
    update();
}

void SpinnerView::setLineLength(qreal length) {
    m_lineLength = qMax<qreal>(0, length);
    update();
}

void SpinnerView::setLineWidth(qreal width) {
    m_lineWidth = qMax<qreal>(0, width);
    update();
}

void SpinnerView::setInnerMargin(qreal margin) {
    m_innerMargin = qMax<qreal>(0, margin);
    update();
}

void SpinnerView::setColor(const QColor& color) {
    m_color = color;
    update();
}

void SpinnerView::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void SpinnerView::setCornerRadius(qreal radius) {
    m_cornerRadius = qMax<qreal>(0, radius);
    update();
}

void SpinnerView::setProgress(double value) {
    // NaN has to go first, as it compares unequal to everything and would defeat the unchanged
    // test below.
    if (qIsNaN(value))
        value = 0;
    value = qBound(0.0, value, 1.0);
    // An unchanged value emits nothing, so a slot that sets the same value again does not loop.
    if (value == m_progress)
        return;
    m_progress = value;
    update();
    emit progressChanged(m_progress);
}

void SpinnerView::setDeterminate(bool determinate) {
    m_determinate = determinate;
    update();
}

void SpinnerView::startAnimation() {
    m_timer.start();
}

void SpinnerView::stopAnimation() {
    m_timer.stop();
}

void SpinnerView::advance() {
    m_position = (m_position + 1) % m_lineCount;
    update();
}

QSize SpinnerView::sizeHint() const {
    // With the default sizes this is 2 * (20 + 20 + 5) + 20 = 110 pixels a side.
    const int extent = qCeil(2 * (m_innerMargin + m_lineLength + m_lineWidth)) + 20;
    return {extent, extent};
}

void SpinnerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startAnimation();
}

void SpinnerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopAnimation();
}

void SpinnerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_background.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    }
    painter.translate(QRectF(rect()).center());
    const qreal outer = m_innerMargin + m_lineLength;
    if (m_determinate) {
        QPen ring(m_color, qMax<qreal>(2, m_lineWidth / 2), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(ring);
        // The ring lies one line width beyond the spoke tips, clear of their round caps. A
        // progress of 0.25 sweeps -1440 sixteenths, a quarter turn clockwise from the top.
        const qreal r = outer + m_lineWidth;
        // Qt angles are sixteenths of a degree, counter-clockwise from 3 o'clock.
        painter.drawArc(QRectF(-r, -r, 2 * r, 2 * r), 90 * 16, -qRound(m_progress * 360 * 16));
    }
    QPen spoke(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < m_lineCount; ++i) {
        // The spoke at `position` is opaque; the ones behind it fade out.
        const int behind = (m_position - i + m_lineCount) % m_lineCount;
        // With 10 spokes, the one 7 steps behind keeps 1 - 0.56 = 0.44 of the colour's own alpha,
        // and the faintest, 9 behind, keeps 0.28.
        QColor c = m_color;
        c.setAlphaF(c.alphaF() * (1.0 - 0.8 * behind / m_lineCount));
        spoke.setColor(c);
        painter.setPen(spoke);
        painter.save();
        painter.rotate(360.0 * i / m_lineCount);
        painter.drawLine(QPointF(0, -m_innerMargin), QPointF(0, -outer));
        painter.restore();
    }
}
