#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QPoint>
#include <QSize>
#include <map>
#include <tuple>

// The picture the simulated camera sees: a scene at three distances - a far
// skyline with a sky bright enough to clip at 255, the subject in the middle
// (sharp at kSharpPosition, where autofocus drives) and a ruler close by -
// each band blurred by how far the lens is from its own sharp position, plus
// a small ball that moves a step with each frame (`phase`), so that frames
// differ. Blur levels and the last encoded frames are cached.
class SceneRenderer {
public:
    static constexpr QSize kFrameSize{1056, 704};
    static constexpr int kSharpPosition = 620; // focus position of the sharp picture
    static constexpr int kPositionsPerLevel = 40;
    static constexpr int kLevels = 8;
    // Sharp positions of the far and near bands.
    static constexpr int kFarPosition = 820;
    static constexpr int kNearPosition = 420;
    // Rows of the far band (from the top) and the near band (to the bottom).
    static constexpr int kFarRows = 120;
    static constexpr int kNearRows = 90;
    // Frames for the ball to cross and come back.
    static constexpr int kPhases = 96;

    // The blur level for a focus position: 0 sharp, up to kLevels - 1.
    static int blurLevel(int focusPosition);

    // The frame at a focus position; `zoom` > 0 shows a 1/(zoom + 1) crop
    // around `centre` (frame coordinates) enlarged to the frame size.
    QImage frame(int focusPosition, int zoom = 0, QPoint centre = {}, int phase = 0) const;
    // The same frame as JPEG.
    QByteArray jpeg(int focusPosition, int zoom = 0, QPoint centre = {}, int phase = 0) const;
    // Where the ball is at a phase (its centre, frame coordinates).
    static QPoint ballCentre(int phase);
    static constexpr int kBallRadius = 14;

private:
    const QImage& level(int index) const;      // with m_mutex held
    QImage composite(int focusPosition) const; // with m_mutex held
    static QImage renderSharp();
    static QImage boxBlur(const QImage& source, int radius);
    static void blurLine(QRgb* line, qsizetype step, int count, int radius);

    mutable QMutex m_mutex;
    mutable std::map<int, QImage> m_levels;
    using FrameKey = std::tuple<int, int, int, int, int>;
    mutable std::map<FrameKey, QByteArray> m_encoded;
};
