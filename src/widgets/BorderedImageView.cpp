/*
 * Keeps one picture source at a time, an image or an icon name, and paints it centred in the
 * content area. Setting one source drops the other and asks for a repaint. The target rectangle is
 * worked out again at each paint, so a resize needs no stored geometry.
 */
#include "widgets/BorderedImageView.h"

#include "widgets/ZunoIcons.h"

#include <QPainter>

BorderedImageView::BorderedImageView(QWidget* parent)
    : BorderedView(parent) {}

void BorderedImageView::setImage(const QImage& image) {
    m_image = image;
    m_name.clear();
    update();
}

void BorderedImageView::setPixmap(const QPixmap& pixmap) {
    setImage(pixmap.toImage());
}

bool BorderedImageView::setImageName(const QString& name) {
    m_image = QImage();
    // Rendering once also reports an unknown name.
    m_name = ZunoIcons::pixmap(name, 16).isNull() ? QString() : name;
    update();
    return !m_name.isEmpty();
}

void BorderedImageView::clear() {
    m_image = QImage();
    m_name.clear();
    update();
}

QSize BorderedImageView::imageSize() const {
    if (!m_image.isNull())
        return m_image.size();
    return m_name.isEmpty() ? QSize() : ZunoIcons::naturalSize(m_name);
}

// A 200x100 picture in a 98x98 area at (1, 1) scales to 98x49 and lands at (1, 25), since half of
// the spare 49 rounds down to 24. No picture or no room gives an empty rectangle.
QRect BorderedImageView::displayedRect() const {
    const QSize natural = imageSize();
    const QRect area = contentRect();
    if (natural.isEmpty() || area.isEmpty())
        return {};
    const QSize fitted = natural.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - fitted.width()) / 2,
                 area.y() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

void BorderedImageView::paintContent(QPainter& painter) {
    const QRect target = displayedRect();
    if (!target.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_image.isNull())
            painter.drawImage(target, m_image);
        else
            painter.drawPixmap(target,
                               ZunoIcons::pixmap(m_name, target.size(), devicePixelRatioF()));
    }
    // The base draws the border, so it goes last, over the picture.
    BorderedView::paintContent(painter);
}
