/*
 * Paints the live-view frame, a still or a placeholder on black, in that order of preference. The
 * setters store images and ask for a repaint; a still survives setFrame() and reappears only when
 * the frame is null. Painting a frame reports its number through framePainted().
 */
#include "screens/capture/LiveViewAreaView.h"

#include "library/PictureReader.h"

#include "capture/LiveViewLayout.h"
#include "widgets/ZunoIcons.h"

#include <QPainter>

LiveViewAreaView::LiveViewAreaView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("liveView"));
    // Qt no longer clears the background with this set, so paintEvent() has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 220);
}

void LiveViewAreaView::setFrame(const QImage& frame, quint64 number, const QImage& instead) {
    m_frame = frame;
    // A substitute of another size is dropped, since pictureRect() is worked out from the frame
    // and would stretch it.
    m_instead = instead.size() == frame.size() ? instead : QImage();
    m_number = number;
    update();
}

void LiveViewAreaView::showPlaceholder(const QString& localPath) {
    m_frame = QImage();
    m_instead = QImage();
    m_still = localPath.isEmpty() ? QImage() : PictureReader::fromFile(localPath, {}).image;
    update();
}

void LiveViewAreaView::showStill(const QImage& still) {
    m_frame = QImage();
    m_instead = QImage();
    m_still = still;
    update();
}

QRectF LiveViewAreaView::pictureRect() const {
    const QImage& shown = m_frame.isNull() ? m_still : m_frame;
    return LiveViewLayout::pictureRect(size(), shown.size());
}

void LiveViewAreaView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The placeholder is rendered at a third of the view's size, so the next paint has to make it
    // anew.
    m_rendered = QPixmap();
    emit resized();
}

void LiveViewAreaView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage& shown = m_frame.isNull() ? m_still : shownImage();
    if (!shown.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), shown);
        // Repaints of the same frame, after a resize for example, do not report it again.
        if (!m_frame.isNull() && m_paintedNumber != m_number) {
            m_paintedNumber = m_number;
            emit framePainted(m_number);
        }
        return;
    }
    for (const QObject* child : children()) {
        const auto* panel = qobject_cast<const QWidget*>(child);
        if (panel && panel->isVisible() && panel->property(kCoveringPanel).toBool())
            return;
    }
    const QSize extent(width() / 3, height() / 3);
    if (m_rendered.isNull())
        m_rendered =
            ZunoIcons::pixmap(QStringLiteral("ico_preview_default"), extent, devicePixelRatioF());
    QRect target(QPoint(), extent);
    target.moveCenter(rect().center());
    painter.drawPixmap(target, m_rendered);
}
