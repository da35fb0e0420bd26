#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QPoint>
#include <QSize>
#include <map>
#include <tuple>

// The picture the simulated camera sees: a fixed scene with edges and texture,
// rendered sharp once and blurred by how far the lens is from its sharp
// position. Blur levels and the last encoded frames are cached, so serving a
// frame is mostly copying bytes.
class SceneRenderer {
public:
    static constexpr QSize kFrameSize{1056, 704};
    static constexpr int kSharpPosition = 620; // focus position of the sharp picture
    static constexpr int kPositionsPerLevel = 40;
    static constexpr int kLevels = 8;

    // The blur level for a focus position: 0 sharp, up to kLevels - 1.
    static int blurLevel(int focusPosition);

    // The frame at a focus position; `zoom` > 0 shows a 1/(zoom + 1) crop
    // around `centre` (frame coordinates) enlarged to the frame size.
    QImage frame(int focusPosition, int zoom = 0, QPoint centre = {}) const;
    // The same frame as JPEG.
    QByteArray jpeg(int focusPosition, int zoom = 0, QPoint centre = {}) const;

private:
    const QImage& level(int index) const; // with m_mutex held
    static QImage renderSharp();
    static QImage boxBlur(const QImage& source, int radius);
    static void blurLine(QRgb* line, qsizetype step, int count, int radius);

    mutable QMutex m_mutex;
    mutable std::map<int, QImage> m_levels;
    using FrameKey = std::tuple<int, int, int, int>;
    mutable std::map<FrameKey, QByteArray> m_encoded;
};
