#pragma once

#include <QByteArray>
#include <QImage>

// The bytes of a movie the simulated camera records: a QuickTime file whose
// boxes are well formed (ftyp, moov with an mvhd giving the recorded
// duration, a labelled free box, mdat holding the first frame as JPEG) but
// which carries no video track, so players show nothing. Its thumbnail is a
// real frame of the scene.
class CardMovie {
public:
    static constexpr int kThumbnailWidth = 160;
    static constexpr const char* kLabel =
        "ZUNO box simulator placeholder movie: no video track, mdat holds the first frame (JPEG)";

    static QByteArray container(qint64 durationMs, const QByteArray& firstFrameJpeg);
    // The frame scaled to the thumbnail width, as JPEG.
    static QByteArray thumbnail(const QImage& frame);
};
