/*
 * Maps focus positions and sizes between camera and picture space with one factor per axis,
 * computed afresh from the two view sizes at each call.
 */
#include "frames/FocusModel.h"

QSizeF FocusModel::appViewSizeFor(QSizeF viewSize, qint64 rotate) {
    if (rotate != 1 && rotate != 3)
        return viewSize;
    const double height = viewSize.height();
    // A 600 x 400 view gives about 266.7 x 400, which has the view's 3:2 shape once turned.
    return QSizeF(viewSize.width() == 0 ? 0.0 : height * height / viewSize.width(), height);
}

double FocusModel::scaleWidth() const {
    return appViewSize.width() / orgViewSize.width();
}

double FocusModel::scaleHeight() const {
    return appViewSize.height() / orgViewSize.height();
}

QSizeF FocusModel::appBlockSize() const {
    return QSizeF(orgBlockSize.width() * scaleWidth(), orgBlockSize.height() * scaleHeight());
}

QPointF FocusModel::appConvertPos() const {
    return QPointF(orgFocusPos.x() * scaleWidth(), orgFocusPos.y() * scaleHeight());
}

QPointF FocusModel::orgConvertPos() const {
    return QPointF(appFocusPos.x() / scaleWidth(), appFocusPos.y() / scaleHeight());
}
