#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

// Where the live-view picture and its overlays go in the live-view area, and
// the small texts and names around it.
namespace LiveViewLayout {
// The displayed picture: fitted to the area's height when the area is wider
// (in aspect) than the picture, otherwise to its width, centred. Empty for an
// empty picture or area.
QRectF pictureRect(QSizeF area, QSizeF image);

// The grid covers exactly the displayed picture: pinned to the area's left
// and right edges when the area is narrower than the picture, otherwise to
// its top and bottom.
enum class GridPin { LeftRight, TopBottom };
GridPin gridPin(QSizeF area, QSizeF image);

// "ico_maskgrids_green", "…_red", "…_white" for gridColor 0, 1, 2.
QString gridImage(qint64 gridColor);

// How many times a zoom step enlarges: 5 × step, 1 when not zoomed.
int zoomFactor(qint64 step);
// "1x" for no zoom, otherwise the factor followed by "x".
QString zoomLabel(qint64 step);

// Whether the camera must leave live view to take a picture: a few older
// Nikon bodies, named by a whole word of the model name.
bool needStopLiveViewForCapture(const QString& cameraModel, bool canon);
} // namespace LiveViewLayout
