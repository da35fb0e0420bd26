#pragma once

#include <QStyledItemDelegate>

// One album cell, 150 × 130: the thumbnail (or the placeholder), the
// selected mark (`selectedImageView`) in its top right corner, the type mark
// (`typeImageView`) in its bottom left corner and the title (`titleLable`)
// below. Drawn by the grid for every visible item, so a card of thousands of
// files costs no widget per file.
class DefaultCellViewController : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QSize kCellSize{150, 130};

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the parts sit inside a cell at `cell`.
    static QRect imageRect(const QRect& cell);
    static QRect selectedImageRect(const QRect& cell);
    static QRect typeImageRect(const QRect& cell);
    static QRect titleRect(const QRect& cell);
};
