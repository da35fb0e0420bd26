#pragma once

#include "frames/FocusModel.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The coordinate spaces of the live-view overlay: display (what the user sees,
// after mirror and quarter turns) and the unrotated picture space the camera's
// focus data is mapped into. W × H is the overlay's size.
class FocusGeometry {
public:
    FocusGeometry(QSizeF overlay, bool mirror, qint64 rotate);

    // Display point to picture point; unchanged while the overlay has no size.
    QPointF convertTouchPointToRealPoint(QPointF point) const;
    // The inverse.
    QPointF convertRealPointToDisplayPoint(QPointF point) const;

    // The camera's focus frame in upward overlay coordinates (y from the
    // bottom), as drawn over the picture: Nikon reports the centre, Canon the
    // top-left corner; other cameras keep `current`. Nothing when the model's
    // values are not numbers (no camera space yet).
    enum class Brand { Canon, Nikon, Other };
    std::optional<QRectF> focusFrame(const FocusModel& model, Brand brand, double frameHeight,
                                     QRectF current) const;
    // The 100 × 100 frame shown at a remembered picture point.
    QRectF savedPointFrame(QPointF savedFocusPoint) const;

    // The zoom navigator's small focus frame, y downwards, for a navigator of
    // `navigator` size showing the whole picture. A landscape navigator
    // follows the camera's data with the flips of mirror and a half turn; a
    // portrait one (a quarter turn) turns the camera's point with the picture.
    // Nothing without a camera space.
    static std::optional<QRectF> navigatorFrame(const FocusModel& model, QSizeF navigator,
                                                Brand brand, bool mirror, qint64 rotate);
    // The navigator is this fraction of the overlay on both axes.
    static constexpr double kNavigatorScale = 0.3;

    bool quarterTurn() const { return m_rotate == 1 || m_rotate == 3; }
    QSizeF overlay() const { return m_size; }

    static constexpr double kUserFrameSize = 100;

private:
    QSizeF m_size;
    bool m_mirror;
    qint64 m_rotate; // 0..3; anything above 3 behaves as 3
};

// What a focus move sends: the user's point in camera coordinates.
namespace FocusPosition {
// Canon aims the frame's top-left corner (clamped to the picture), other
// cameras its centre.
QPointF appFocusPos(const FocusModel& model, QPointF picturePoint, FocusGeometry::Brand brand);
// "%dx%d" on Nikon, "%d,%d" on Canon (integer parts), nothing for others;
// nothing for a position that is not a finite number (a zero-sized space).
std::optional<QString> positionText(const FocusModel& model, FocusGeometry::Brand brand);
} // namespace FocusPosition
