/*
 * Stretches the last drawing it was given over a small panel and asks for a mode switch on a left
 * click; the panel starts hidden and paints nothing until a drawing arrives.
 */
#include "screens/capture/WaveformPanelView.h"

#include "widgets/ZunoTexts.h"

#include <QMouseEvent>
#include <QPainter>

WaveformPanelView::WaveformPanelView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("waveformView"));
    setAttribute(Qt::WA_NoSystemBackground);
    setToolTip(ZunoTexts::localized("Waveform Panel"));
    setAccessibleName(ZunoTexts::localized("Tool Waveform"));
    hide();
}

void WaveformPanelView::setDrawing(const QImage& drawing) {
    m_drawing = drawing;
    update();
}

void WaveformPanelView::layoutIn(QSize area, const QRect& histogram) {
    // As wide and as high as the live histogram panel.
    const int width = qBound(180, area.width() / 5, 360);
    const int height = width / 2;
    // QRect::bottom() is the last row inside, so 1 is added before the gap of 6: a histogram at y
    // 10 and 120 high ends at 129, and this panel starts at 136.
    const int top = histogram.isNull() ? 10 : histogram.bottom() + 1 + 6;
    setGeometry(area.width() - 10 - width, top, width, height);
}

void WaveformPanelView::paintEvent(QPaintEvent*) {
    if (m_drawing.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_drawing);
}

void WaveformPanelView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit modeSwitchAsked();
}
