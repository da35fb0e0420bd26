#pragma once

#include <QPointF>
#include <QSizeF>
#include <QtGlobal>

// The focus data of one live-view frame: the camera's autofocus frame in the
// camera's own coordinates (origin top-left, y downwards) and the size of the
// picture space it is mapped into. Canon bodies report the frame's top-left
// corner, other bodies its centre.
class FocusModel {
public:
    // The unrotated picture space for a view of `viewSize`: the view itself
    // for `rotate` 0 or 2, (H * H / W, H) for a quarter turn.
    static QSizeF appViewSizeFor(QSizeF viewSize, qint64 rotate);

    QSizeF appViewSize;
    QPointF orgFocusPos;
    QSizeF orgBlockSize;
    QSizeF orgViewSize;
    qint64 focusStatus = 0; // 0 not focused, 1 focus failed, 2 focused
    // A point the user chose, in picture-space coordinates.
    QPointF appFocusPos;

    // Camera space to picture space; NaN or infinite without a camera space.
    double scaleWidth() const;
    double scaleHeight() const;
    QSizeF appBlockSize() const;
    QPointF appConvertPos() const;
    // appFocusPos back in camera coordinates.
    QPointF orgConvertPos() const;
};
