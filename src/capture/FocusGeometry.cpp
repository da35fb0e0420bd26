#include "capture/FocusGeometry.h"

#include <algorithm>
#include <cmath>

FocusGeometry::FocusGeometry(QSizeF overlay, bool mirror, qint64 rotate)
    : m_size(overlay)
    , m_mirror(mirror)
    , m_rotate(std::clamp<qint64>(rotate, 0, 3)) {}

QPointF FocusGeometry::convertTouchPointToRealPoint(QPointF point) const {
    const double w = m_size.width(), h = m_size.height();
    if (w == 0 || h == 0)
        return point;
    const double x = point.x(), y = point.y(), r = h / w;
    if (!m_mirror) {
        switch (m_rotate) {
        case 0:
            return {x, y};
        case 1:
            return {(h - y) * r, x * r};
        case 2:
            return {w - x, h - y};
        default:
            return {y * r, (w - x) * r};
        }
    }
    switch (m_rotate) {
    case 0:
        return {w - x, y};
    case 1:
        return {y * r, x * r};
    case 2:
        return {x, h - y};
    default:
        return {(h - y) * r, (w - x) * r};
    }
}

QPointF FocusGeometry::convertRealPointToDisplayPoint(QPointF point) const {
    const double w = m_size.width(), h = m_size.height();
    if (w == 0 || h == 0)
        return point;
    const double x = point.x(), y = point.y(), q = w / h;
    if (!m_mirror) {
        switch (m_rotate) {
        case 0:
            return {x, y};
        case 1:
            return {y * q, h - x * q};
        case 2:
            return {w - x, h - y};
        default:
            return {w - y * q, x * q};
        }
    }
    switch (m_rotate) {
    case 0:
        return {w - x, y};
    case 1:
        return {y * q, x * q};
    case 2:
        return {x, h - y};
    default:
        return {w - y * q, h - x * q};
    }
}

std::optional<QRectF> FocusGeometry::focusFrame(const FocusModel& model, Brand brand,
                                                double frameHeight, QRectF current) const {
    const QSizeF block = model.appBlockSize();
    const QPointF position = model.appConvertPos();
    for (double value : {block.width(), block.height(), position.x(), position.y()})
        if (!std::isfinite(value))
            return std::nullopt;
    const double w = block.width(), h = block.height(), x = position.x(), y = position.y();
    QRectF frame = current;
    if (brand == Brand::Nikon)
        frame = QRectF(x - w / 2, frameHeight - y - h / 2, w, h);
    else if (brand == Brand::Canon)
        frame = QRectF(x, frameHeight - y - h, w, h);
    const QPointF d = convertRealPointToDisplayPoint(frame.center());
    QPointF centre = d;
    QSizeF size = frame.size();
    if (quarterTurn()) {
        // The upward display point reflected through the overlay's centre.
        centre = QPointF(m_size.width() - d.x(), m_size.height() - d.y());
        size = size.transposed();
    }
    QRectF placed(QPointF(), size);
    placed.moveCenter(centre);
    return placed;
}

QRectF FocusGeometry::savedPointFrame(QPointF savedFocusPoint) const {
    QPointF p = convertRealPointToDisplayPoint(savedFocusPoint);
    if (quarterTurn())
        p = QPointF(m_size.width() - p.x(), m_size.height() - p.y());
    QRectF frame(0, 0, kUserFrameSize, kUserFrameSize);
    frame.moveCenter(p);
    return frame;
}

QPointF FocusPosition::appFocusPos(const FocusModel& model, QPointF picturePoint,
                                   FocusGeometry::Brand brand) {
    if (brand != FocusGeometry::Brand::Canon)
        return picturePoint;
    const QSizeF block = model.appBlockSize();
    return {std::max(0.0, picturePoint.x() - block.width() / 2),
            std::max(0.0, picturePoint.y() - block.height() / 2)};
}

std::optional<QString> FocusPosition::positionText(const FocusModel& model,
                                                   FocusGeometry::Brand brand) {
    if (brand == FocusGeometry::Brand::Other)
        return std::nullopt;
    // A zero-sized area or camera space would send an infinite (or a
    // meaningless zero) coordinate.
    for (double scale : {model.scaleWidth(), model.scaleHeight()})
        if (!std::isfinite(scale) || scale <= 0)
            return std::nullopt;
    const QPointF org = model.orgConvertPos();
    if (!std::isfinite(org.x()) || !std::isfinite(org.y()))
        return std::nullopt;
    const auto x = static_cast<long long>(std::trunc(org.x()));
    const auto y = static_cast<long long>(std::trunc(org.y()));
    return brand == FocusGeometry::Brand::Nikon ? QStringLiteral("%1x%2").arg(x).arg(y)
                                                : QStringLiteral("%1,%2").arg(x).arg(y);
}
