#include "AlbumCells.h"

#include "screens/album/AlbumGridModel.h"

#include <QListView>
#include <QScrollBar>

bool visibleCellsHaveThumbnails(QListView* grid) {
    const QRect view = grid->viewport()->rect();
    const QSize cell = grid->gridSize();
    if (cell.isEmpty())
        return false;
    // Probes at the centres of the cells in view: the rows move with the
    // scroll offset, and a fixed probe could fall between two of them.
    const int offset = grid->verticalScrollBar()->value() % cell.height();
    int seen = 0;
    for (int x = cell.width() / 2; x < view.width(); x += cell.width()) {
        for (int y = cell.height() / 2 - offset; y < view.height(); y += cell.height()) {
            const QModelIndex index = grid->indexAt(QPoint(x, std::max(y, 0)));
            if (!index.isValid())
                continue;
            ++seen;
            if (!index.data(AlbumGridModel::HasThumbnailRole).toBool())
                return false;
        }
    }
    return seen > 0;
}
