#pragma once

class QListView;

// Every cell in view of the album grid shows its thumbnail (one probe at the
// centre of each grid cell); false while none is in view.
bool visibleCellsHaveThumbnails(QListView* grid);
