#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a secondary window (the EXIF window) opens: beside its main window,
// wholly on the screen. Rectangles are frame geometries (with the window
// manager's title bar) in global coordinates.
class WindowPlacement {
public:
    static constexpr int kGap = 8;

    // The top-left corner for a window of `frame` size: right of `anchor`
    // when it fits there, else left of it, else over its right edge; its top
    // level with the anchor's. Always clamped into `available` (a window
    // larger than the screen keeps its top-left corner on it).
    static QPoint beside(const QRect& anchor, const QSize& frame, const QRect& available);
};
