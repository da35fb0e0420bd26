/*
 * Paints one grid cell straight from the model's roles and the style option, keeping no state
 * between calls. The paint routine shrinks the item's rectangle to a cell, and the static
 * rectangle helpers derive the place of each part from that cell alone. A caller asking where a
 * mark sits must therefore pass the same shrunken cell, not the raw item rectangle. Parts are
 * painted back to front: background, picture, type mark, selected mark, title, focus frame.
 */
#include "screens/album/DefaultCellViewController.h"

#include "screens/album/AlbumGridModel.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"

#include <QPainter>

namespace {
constexpr int kMarkExtent = 24;
constexpr int kTitleHeight = 22;
const QColor kCellColor(44, 55, 64);
const QColor kHoverColor(52, 65, 76);
const QColor kSelectedBorder(0x2F, 0x9B, 0xFF);
} // namespace

QRect DefaultCellViewController::imageRect(const QRect& cell) {
    // The title strip is taken off the height only. A 150 × 130 item gives a 146 × 126 cell in
    // paint, which leaves 136 × 94 for the image.
    return QRect(cell.left() + 5, cell.top() + 5, cell.width() - 10,
                 cell.height() - 10 - kTitleHeight);
}

QRect DefaultCellViewController::selectedImageRect(const QRect& cell) {
    const QRect image = imageRect(cell);
    return QRect(image.right() - kMarkExtent - 2, image.top() + 2, kMarkExtent, kMarkExtent);
}

QRect DefaultCellViewController::typeImageRect(const QRect& cell) {
    const QRect image = imageRect(cell);
    return QRect(image.left() + 2, image.bottom() - kMarkExtent - 2, kMarkExtent, kMarkExtent);
}

QRect DefaultCellViewController::titleRect(const QRect& cell) {
    return QRect(cell.left() + 4, cell.bottom() - kTitleHeight - 2, cell.width() - 8, kTitleHeight);
}

QSize DefaultCellViewController::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return kCellSize;
}

void DefaultCellViewController::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // The inset leaves four pixels between neighbouring cells and room for the two-pixel selection
    // border, half of which lies outside the rectangle's edge.
    const QRect cell = option.rect.adjusted(2, 2, -2, -2);
    const bool selected = index.data(AlbumGridModel::SelectedRole).toBool();
    // Icons are requested at the device's pixel density so they stay sharp on scaled screens;
    // without a device the ratio falls back to 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(selected ? QPen(kSelectedBorder, 2) : Qt::NoPen);
    painter->setBrush(option.state & QStyle::State_MouseOver ? kHoverColor : kCellColor);
    painter->drawRoundedRect(cell, 6, 6);

    const QRect image = imageRect(cell);
    const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!picture.isNull()) {
        // Fits the picture inside the image area without distortion, enlarging small ones too: 160
        // × 120 in 136 × 94 becomes 125 × 94, centred.
        const QSize size = picture.size().scaled(image.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(image.center());
        painter->drawPixmap(target, picture);
    }
    const QString type = index.data(AlbumGridModel::TypeIconRole).toString();
    if (!type.isEmpty())
        painter->drawPixmap(typeImageRect(cell), ZunoIcons::pixmap(type, kMarkExtent, ratio));
    if (selected) {
        painter->drawPixmap(
            selectedImageRect(cell),
            ZunoIcons::pixmap(QStringLiteral("ico_explorer_selected"), kMarkExtent, ratio));
    }
    painter->setPen(option.palette.color(QPalette::Text));
    const QRect title = titleRect(cell);
    // Eliding in the middle keeps both ends of a long name readable, so the file extension
    // survives.
    painter->drawText(title, Qt::AlignCenter,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                    Qt::ElideMiddle, title.width()));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(kSelectedBorder, 1, Qt::DotLine));
        // The brush still holds the cell colour here; without clearing it, the focus frame would
        // be filled and cover everything painted so far.
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(cell.adjusted(1, 1, -1, -1), 6, 6);
    }
    painter->restore();
}
