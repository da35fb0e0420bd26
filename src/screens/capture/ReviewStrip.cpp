/*
 * Shows captures as one row of thumbnails with their names. reload() keeps each capture's
 * remotePath in its item's user role, and both ways out of the strip read it from there: a click
 * emits it as entryChosen(), a context menu request passes it to OverlayReferenceMenu.
 */
#include "screens/capture/ReviewStrip.h"

#include "library/PictureReader.h"
#include "screens/capture/OverlayReferenceMenu.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"

namespace {
constexpr QSize kCellSize(103, 100);
} // namespace

ReviewStrip::ReviewStrip(QWidget* parent)
    : QListWidget(parent) {
    setObjectName(QStringLiteral("thumbView"));
    setAccessibleName(ZunoTexts::localized("Thumbnails of captured images"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setGridSize(kCellSize);
    // Leaves 95 x 76 of the cell for the icon, the rest for the name. reload() scales to this size
    // with the proportions kept, so a 3:2 picture comes out about 95 x 63.
    setIconSize(kCellSize - QSize(8, 24));
    setFixedHeight(kCellSize.height() + 20);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        emit entryChosen(item->data(Qt::UserRole).toString());
    });
    // A capture as the live view's overlay reference.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        const QListWidgetItem* item = itemAt(at);
        // Off the items itemAt() gives null, and the empty string then brings up no menu. The
        // point is in viewport coordinates, hence the viewport's mapping.
        OverlayReferenceMenu::popup(this, item ? item->data(Qt::UserRole).toString() : QString(),
                                    viewport()->mapToGlobal(at));
    });
}

void ReviewStrip::reload(const QList<Capture>& captures) {
    clear();
    for (const Capture& capture : captures) {
        // Upright, whatever the file's orientation tag says.
        const QImage image = PictureReader::fromFile(capture.localPath, {}).image;
        const QIcon icon =
            image.isNull() ? ZunoIcons::icon(QStringLiteral("icon_no_image"))
                           : QIcon(QPixmap::fromImage(image.scaled(iconSize(), Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation)));
        auto* item = new QListWidgetItem(icon, capture.captureName, this);
        item->setData(Qt::UserRole, capture.remotePath);
        item->setSizeHint(kCellSize);
        item->setToolTip(capture.captureName);
    }
}
