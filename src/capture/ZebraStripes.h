#pragma once

#include <QImage>
#include <QtGlobal>

#include <opencv2/core.hpp>

// The levels zebras mark, in percent of the full luma scale.
struct ZebraLevels {
    int highlightPercent = 95;
    bool shadows = false;
    int shadowPercent = 5;
};

// Diagonal stripes over the parts of a frame at or above the highlight level
// (black, rising to the right) and, when asked, at or below the shadow level
// (light blue, falling to the right). The stripes move on by the frame
// number, so that they read as zebras and not as detail of the picture.
class ZebraStripes {
public:
    static constexpr int kStripe = 4;           // pixels of a stripe and of a gap
    static constexpr int kPeriod = 2 * kStripe; // one stripe and one gap
    static constexpr QRgb kHighlight = 0xff000000u;
    static constexpr QRgb kShadow = 0xff50b4ffu;

    // The lowest luma that is at or above `percent` (0 to 100).
    static int highlightThreshold(int percent);
    // The highest luma that is at or below `percent`.
    static int shadowThreshold(int percent);
    // How far the stripes have moved for a frame, 0 to kPeriod - 1.
    static int phaseFor(quint64 frame);

    // An ARGB32 (premultiplied) overlay of the luma's size: stripes where
    // marked, transparent elsewhere. Highlights win where both levels mark.
    static QImage draw(const cv::Mat& luma, const ZebraLevels& levels, int phase);
};
