#pragma once

#include <QImage>
#include <QRectF>

// A reference picture over live view: the earlier shot a new one is lined up
// against.
struct OverlaySettings {
    QImage reference; // as taken; null: no overlay
    int opacityPercent = 50;
    bool difference = false; // |live - reference| instead of a blend
    // The live view's orientation, which the frames already have.
    bool mirror = false;
    qint64 rotate = 0;
    // The part of the oriented reference the frame shows (zoomed live view),
    // as fractions of its size.
    QRectF crop{0, 0, 1, 1};
};

// Puts the reference over a frame. The reference is oriented, cropped and
// scaled to the frame once per reference and frame size, not per frame.
class ReferenceOverlay {
public:
    // The part of the picture a zoomed live view shows: `1 / factor` of each
    // side around `centre` (fractions of the picture), kept inside it.
    static QRectF zoomCrop(QPointF centre, double factor);

    // The reference as the live view would show it, RGB32 at `size`.
    static QImage prepared(const OverlaySettings& settings, QSize size);

    // RGB32 pictures of one size: frame × (1 - opacity) + reference × opacity,
    // and the per-channel absolute difference.
    static QImage blend(const QImage& frame, const QImage& reference, int opacityPercent);
    static QImage difference(const QImage& frame, const QImage& reference);

    // The frame with the reference over it as the settings ask; the frame
    // itself without a reference.
    static QImage compose(const QImage& frame, const OverlaySettings& settings);
};
