#pragma once

#include <QImage>
#include <QList>

#include <opencv2/core.hpp>

#include <array>

// Luma shown on a fixed scale of colours: the bands that matter for exposure
// in colour, the rest of the scale in grey, so the picture stays readable.
class FalseColour {
public:
    struct Band {
        int low, high; // luma, both included
        QRgb colour;
        const char* key; // the legend's text key
    };
    // From black to white; none overlap. The mid-grey band holds 18 % grey
    // (sRGB 118): a face lit like a grey card lands in it.
    static const QList<Band>& bands();
    // The colour each luma is shown in (opaque).
    static const std::array<QRgb, 256>& scale();

    // An RGB32 picture of the luma's size.
    static QImage map(const cv::Mat& luma);
};
