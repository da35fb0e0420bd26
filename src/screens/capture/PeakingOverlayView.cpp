/*
 * Draws either a ready image or a named icon over its whole area. The two sources exclude each
 * other: setting one drops the other, and clear() drops both, which leaves the view painting
 * nothing. Icons are rendered during painting and cached until the name or the size changes.
 */
#include "screens/capture/PeakingOverlayView.h"

#include "widgets/ZunoIcons.h"

#include <QPainter>

PeakingOverlayView::PeakingOverlayView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PeakingOverlayView::setImage(const QImage& image) {
    m_image = image;
    m_name.clear();
    m_rendered = QPixmap();
    update();
}

void PeakingOverlayView::setImageName(const QString& name) {
    // Setting the name already shown keeps the cached rendering, so callers may repeat it for
    // every update.
    if (name == m_name && m_image.isNull())
        return;
    m_image = QImage();
    m_name = name;
    m_rendered = QPixmap();
    update();
}

void PeakingOverlayView::clear() {
    m_image = QImage();
    m_name.clear();
    m_rendered = QPixmap();
    update();
}

void PeakingOverlayView::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    if (!m_image.isNull()) {
        painter.drawImage(rect(), m_image);
        return;
    }
    if (m_name.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    if (m_rendered.isNull() || m_rendered.deviceIndependentSize().toSize() != size())
        m_rendered = ZunoIcons::pixmap(m_name, size(), ratio, Qt::IgnoreAspectRatio);
    painter.drawPixmap(rect(), m_rendered);
}
