/*
 * Maps points and focus frames between the picture, the overlay as displayed and the camera's own
 * space. The two point conversions undo each other and carry the mirror and rotation cases; the
 * overlay frames are built on the picture-to-display one. The navigator frame is worked out
 * separately, straight from the camera's values. For a focus move, the picture point first becomes
 * the brand's aiming point, and the model's converted position is then written as text.
 */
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
    // A quarter turn swaps the axes, and r rescales them so that the display's width spans the
    // picture's height. With a 200 × 400 overlay at rotation 1, r is 2 and display point (50, 100)
    // becomes ((400 - 100) * 2, 50 * 2) = (600, 100).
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
    // q is the reciprocal of r, so each case undoes its counterpart above: (600, 100) goes back to
    // (100 * 0.5, 400 - 600 * 0.5) = (50, 100). Change both methods together.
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
    // The camera's y runs downwards, the frame's upwards. With a frame height of 400, a 40 × 20
    // Canon block at (100, 50) gets its lower edge at 400 - 50 - 20 = 330.
    if (brand == Brand::Nikon)
        frame = QRectF(x - w / 2, frameHeight - y - h / 2, w, h);
    else if (brand == Brand::Canon)
        frame = QRectF(x, frameHeight - y - h, w, h);
    const QPointF d = convertRealPointToDisplayPoint(frame.center());
    QPointF centre = d;
    QSizeF size = frame.size();
    // The point went in with y upwards. After a quarter turn that flip shows up on the display's x
    // axis instead, so reflecting both axes corrects x and makes y count upwards. Without a
    // quarter turn the flip stays on y and needs no correction.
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
    // The same correction as in focusFrame(), so a remembered point lands where a camera frame
    // with that centre would.
    if (quarterTurn())
        p = QPointF(m_size.width() - p.x(), m_size.height() - p.y());
    QRectF frame(0, 0, kUserFrameSize, kUserFrameSize);
    frame.moveCenter(p);
    return frame;
}

std::optional<QRectF> FocusGeometry::navigatorFrame(const FocusModel& model, QSizeF navigator,
                                                    Brand brand, bool mirror, qint64 rotate) {
    const double vw = model.orgViewSize.width(), vh = model.orgViewSize.height();
    const double wn = navigator.width(), hn = navigator.height();
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(vw > 0) || !(vh > 0) || !(wn > 0) || !(hn > 0))
        return std::nullopt;
    const QPointF pos = model.orgFocusPos;
    const QSizeF block = model.orgBlockSize;
    const bool canon = brand == Brand::Canon;
    rotate = std::clamp<qint64>(rotate, 0, 3);
    if (wn >= hn) {
        const QSizeF b(block.width() * wn / vw, block.height() * hn / vh);
        // Scaling by the room left beside the block keeps the frame inside the navigator: for a
        // 300 wide navigator, a 6000 wide space and a 600 wide block, x = 3000 gives 3000 * 270 /
        // 6000 + 15 = 150.
        double cx = pos.x() * (wn - b.width()) / vw + b.width() / 2;
        double cy = pos.y() * (hn - b.height()) / vh + b.height() / 2;
        if (canon) {
            cx += b.width() / 2;
            cy += b.height() / 2;
        }
        // Mirror and half turn both flip x, which cancels out and leaves only the y flip.
        if (mirror && rotate != 0) {
            cy = hn - cy;
        } else if (mirror) {
            cx = wn - cx;
        } else if (rotate != 0) {
            cx = wn - cx;
            cy = hn - cy;
        }
        QRectF frame(QPointF(), b);
        frame.moveCenter(QPointF(cx, cy));
        return frame;
    }
    // Portrait: the frame's centre as a fraction of the camera space, mirrored
    // first and then turned as the picture is.
    double u = (pos.x() + (canon ? block.width() / 2 : 0)) / vw;
    const double v = (pos.y() + (canon ? block.height() / 2 : 0)) / vh;
    if (mirror)
        u = 1 - u;
    const bool counterClockwise = rotate == 1;
    // The camera's x runs along the navigator's height here. For u = 0.25 and v = 0.5 on a 100 ×
    // 200 navigator, rotation 1 gives (50, 150) and the other turn (50, 50).
    const QPointF centre =
        counterClockwise ? QPointF(v * wn, (1 - u) * hn) : QPointF((1 - v) * wn, u * hn);
    QRectF frame(QPointF(), QSizeF(block.height() / vh * wn, block.width() / vw * hn));
    frame.moveCenter(centre);
    return frame;
}

QPointF FocusPosition::appFocusPos(const FocusModel& model, QPointF picturePoint,
                                   FocusGeometry::Brand brand) {
    if (brand != FocusGeometry::Brand::Canon)
        return picturePoint;
    const QSizeF block = model.appBlockSize();
    // From centre to corner: (30, 100) with an 80 × 60 block gives (0, 70), as x would be -10.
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
    // A vast camera space (an exponent in the frame header) gives a coordinate
    // past any integer, and converting that would be undefined.
    const QPointF org = model.orgConvertPos();
    const double tx = std::trunc(org.x()), ty = std::trunc(org.y());
    // 2^63 is exact as a double, while the largest long long is not, so a strict comparison
    // against it admits only values that fit. NaN fails the comparison and is refused too.
    constexpr double kPastInteger = 9223372036854775808.0; // 2^63
    if (!(std::abs(tx) < kPastInteger) || !(std::abs(ty) < kPastInteger))
        return std::nullopt;
    const auto x = static_cast<long long>(tx);
    const auto y = static_cast<long long>(ty);
    return brand == FocusGeometry::Brand::Nikon ? QStringLiteral("%1x%2").arg(x).arg(y)
                                                : QStringLiteral("%1,%2").arg(x).arg(y);
}
