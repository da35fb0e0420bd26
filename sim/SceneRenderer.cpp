/*
 * Paints one sharp scene, keeps blurred copies of it, and builds a frame by taking the far, middle
 * and near rows from the copy that matches each band's distance. A request for JPEG data tries the
 * encoded cache first; on a miss it has the frame composed, the ball drawn, the zoom crop applied
 * and the result encoded. One mutex guards both caches, and the helpers that read blur levels rely
 * on their caller holding it.
 */
#include "sim/SceneRenderer.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Encoded frames kept: a focus and zoom setting through the ball's round.
constexpr size_t kMaxEncoded = 2 * SceneRenderer::kPhases;

} // namespace

int SceneRenderer::blurLevel(int focusPosition) {
    // Whole steps of 40 positions count: 620 to 659 give level 0, 660 gives 1, and from 900 on the
    // result stays at 7.
    return std::min(kLevels - 1, std::abs(focusPosition - kSharpPosition) / kPositionsPerLevel);
}

QImage SceneRenderer::renderSharp() {
    QImage image(kFrameSize, QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    const int nearTop = h - kNearRows;
    // The middle: fine texture, a checkerboard of 8-pixel squares with a
    // little noise.
    QRandomGenerator random(20261222);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            // The generator's fixed seed makes this noise the same in every run. It adds 0 to 9,
            // so channels stay between 30 and 189 and cannot overflow.
            const int noise = int(random.bounded(10));
            const int base = dark ? 70 : 180;
            line[x] = qRgb(base + noise, base - 20 + noise, base - 40 + noise);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);

    // Far: a sky that clips (pure white round the sun), a skyline with rows
    // of small windows.
    for (int y = 0; y < kFarRows; ++y) {
        const int blue = 255 - y / 3;
        painter.fillRect(QRect(0, y, w, 1), QColor(150 + y / 4, 190 + y / 6, blue));
    }
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(QPoint(w / 6, kFarRows / 3), 70, 45);
    painter.fillRect(QRect(w / 6 - 120, kFarRows / 3 - 14, 240, 28), QColor(255, 255, 255));
    for (int i = 0; i < 9; ++i) {
        // The last block starts at 352 + 8 * 72 = 928 and ends at 986, inside the 1056-pixel
        // frame.
        const int left = w / 3 + i * 72;
        const int top = 30 + (i * 37) % 50;
        painter.fillRect(QRect(left, top, 58, kFarRows - top), QColor(52, 58, 70));
        for (int wy = top + 8; wy < kFarRows - 8; wy += 9)
            for (int wx = left + 6; wx < left + 52; wx += 8)
                painter.fillRect(QRect(wx, wy, 4, 5), QColor(235, 220, 150));
    }

    // Middle: large shapes with hard edges, a star and a resolution chart.
    const int mid = kFarRows;
    const int midRows = nearTop - kFarRows;
    painter.fillRect(QRect(w / 10, mid + midRows / 8, w / 4, midRows / 2), QColor(200, 40, 40));
    painter.setBrush(QColor(30, 120, 220));
    painter.drawEllipse(QPoint(w * 2 / 3, mid + midRows / 2), midRows / 3, midRows / 3);
    painter.setPen(QPen(QColor(250, 250, 250), 3));
    for (int i = 0; i < 12; ++i) {
        const double angle = i * M_PI / 12;
        const QPointF centre(w / 2.0, mid + midRows * 0.8);
        painter.drawLine(centre,
                         centre + QPointF(std::cos(angle), -std::sin(angle)) * (midRows / 3.0));
    }
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 16; ++i) {
        // Bars widen by one pixel every three bars, from 2 up to 7, which makes the finest ones
        // the first to vanish as blur grows.
        const int pitch = 2 + i / 3;
        painter.fillRect(QRect(w * 3 / 4 + i * pitch * 2, mid + 20, pitch, midRows / 3), Qt::black);
    }

    // Near: a ruler with fine ticks and figures.
    painter.fillRect(QRect(0, nearTop, w, kNearRows), QColor(214, 190, 120));
    for (int x = 4, i = 0; x < w; x += 10, ++i) {
        const int length = i % 10 == 0 ? 36 : i % 5 == 0 ? 24 : 12;
        painter.fillRect(QRect(x, nearTop, 2, length), QColor(150, 120, 70));
    }
    // Figures as groups of bars, one more every ten ticks.
    for (int x = 4, n = 1; x + 12 * n < w; x += 60, n = n % 5 + 1)
        for (int bar = 0; bar < n; ++bar)
            painter.fillRect(QRect(x + 4 + bar * 5, nearTop + 50, 3, 22), QColor(150, 120, 70));
    // Ends painting before the image is handed back, so no painter is still active on it.
    painter.end();
    return image;
}

QImage SceneRenderer::boxBlur(const QImage& source, int radius) {
    // Two passes of a running box filter, across and down, approximate a
    // soft lens blur.
    QImage image = source.copy();
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    // The step between rows is counted in pixels, not bytes, because blurLine() walks a QRgb
    // pointer; a column is then just a line with this step.
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < image.height(); ++y)
            blurLine(bits + y * stride, 1, image.width(), radius);
        for (int x = 0; x < image.width(); ++x)
            blurLine(bits + x, stride, image.height(), radius);
    }
    return image;
}

void SceneRenderer::blurLine(QRgb* line, qsizetype step, int count, int radius) {
    // The results overwrite the line in place while the window still needs original pixels behind
    // it, hence the copy.
    std::vector<QRgb> in(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        in[size_t(i)] = line[i * step];
    // Reads past either end repeat the edge pixel, so the window always holds n values and the
    // borders do not darken.
    const auto at = [&](int i) { return in[size_t(std::clamp(i, 0, count - 1))]; };
    const int n = 2 * radius + 1;
    int r = 0, g = 0, b = 0;
    // Starts the sums one pixel before the line, so the loop below can add and drop a pixel from
    // its first turn. With radius 2 they cover -3 to 1; at i = 0 pixel 2 comes in and -3 goes out,
    // leaving -2 to 2.
    for (int i = -radius - 1; i < radius; ++i) {
        r += qRed(at(i));
        g += qGreen(at(i));
        b += qBlue(at(i));
    }
    for (int i = 0; i < count; ++i) {
        const QRgb add = at(i + radius);
        const QRgb sub = at(i - radius - 1);
        r += qRed(add) - qRed(sub);
        g += qGreen(add) - qGreen(sub);
        b += qBlue(add) - qBlue(sub);
        line[i * step] = qRgb(r / n, g / n, b / n);
    }
}

// Levels are made on first use and never removed. A std::map does not move its entries on
// insertion, so a returned reference stays valid while further levels are added.
const QImage& SceneRenderer::level(int index) const {
    auto found = m_levels.find(index);
    if (found != m_levels.end())
        return found->second;
    // Every blur starts from the sharp picture, not from the level before it; level 3 uses radius
    // 6.
    QImage image = index == 0 ? renderSharp() : boxBlur(level(0), index * 2);
    return m_levels.emplace(index, std::move(image)).first->second;
}

QPoint SceneRenderer::ballCentre(int phase) {
    // Across the middle band and back, one step a frame.
    const int half = kPhases / 2;
    // The double modulo brings negative phases into range too: -1 becomes 95.
    const int step = ((phase % kPhases) + kPhases) % kPhases;
    // The second half runs backwards: phases 24 and 72 both give 24, so x = 60 + 936 * 24 / 48 =
    // 528.
    const int along = step < half ? step : kPhases - step;
    const int left = 60, right = kFrameSize.width() - 60;
    return QPoint(left + (right - left) * along / half, kFarRows + 40);
}

QImage SceneRenderer::composite(int focusPosition) const {
    // Each band from the blur level of its own distance.
    const auto levelFor = [&](int sharpAt) {
        // At focus 620 the far and near bands are both 200 away, which gives level 5, while the
        // middle is sharp.
        return std::min(kLevels - 1, std::abs(focusPosition - sharpAt) / kPositionsPerLevel);
    };
    // Works on a deep copy, so the rows and the ball put on top never reach the cached level.
    QImage image = level(blurLevel(focusPosition)).copy();
    const QImage& far = level(levelFor(kFarPosition));
    const QImage& nearBand = level(levelFor(kNearPosition));
    // All levels share one size and format, so one row length serves for every copy below.
    const qsizetype bytes = image.bytesPerLine();
    for (int y = 0; y < kFarRows; ++y)
        std::memcpy(image.scanLine(y), far.constScanLine(y), size_t(bytes));
    for (int y = image.height() - kNearRows; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), nearBand.constScanLine(y), size_t(bytes));
    return image;
}

QImage SceneRenderer::frame(int focusPosition, int zoom, QPoint centre, int phase) const {
    // Held for the whole composition because level() may add to the cache even though this method
    // is const.
    QMutexLocker lock(&m_mutex);
    QImage picture = composite(focusPosition);
    {
        // The ball moves at the subject's distance, white enough to clip.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(20, 20, 20), 4));
        painter.setBrush(QColor(255, 255, 255));
        // Drawn before the crop, so zooming enlarges the ball with the rest of the scene.
        painter.drawEllipse(ballCentre(phase), kBallRadius, kBallRadius);
    }
    if (zoom <= 0)
        return picture;
    // Zoom 1 takes 528 x 352, a half in each direction.
    const QSize crop = kFrameSize / (zoom + 1);
    QRect rect(QPoint(0, 0), crop);
    rect.moveCenter(centre);
    // A centre near the border shifts the crop back inside the frame instead of shrinking it, so
    // the enlargement stays the same.
    rect.moveLeft(std::clamp(rect.left(), 0, kFrameSize.width() - crop.width()));
    rect.moveTop(std::clamp(rect.top(), 0, kFrameSize.height() - crop.height()));
    return picture.copy(rect).scaled(kFrameSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QByteArray SceneRenderer::jpeg(int focusPosition, int zoom, QPoint centre, int phase) const {
    const auto levelFor = [&](int sharpAt) {
        return std::min(kLevels - 1, std::abs(focusPosition - sharpAt) / kPositionsPerLevel);
    };
    // Packs three levels of 0 to 7 into one number without collisions: focus 620 gives 5 * 64 + 0
    // * 8 + 5 = 325. Nearby positions with equal levels, such as 625 and 630, share an entry.
    const int levels =
        levelFor(kFarPosition) * 64 + blurLevel(focusPosition) * 8 + levelFor(kNearPosition);
    // Inputs that cannot change the picture are evened out: the centre counts only when zoomed,
    // and the phase wraps as in ballCentre().
    const FrameKey key{levels, std::max(zoom, 0), zoom > 0 ? centre.x() : 0,
                       zoom > 0 ? centre.y() : 0, ((phase % kPhases) + kPhases) % kPhases};
    {
        // The lock must be released before frame() is called, since frame() takes the same
        // non-recursive mutex.
        QMutexLocker lock(&m_mutex);
        auto found = m_encoded.find(key);
        if (found != m_encoded.end())
            return found->second;
    }
    const QImage image = frame(focusPosition, zoom, centre, phase);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    QMutexLocker lock(&m_mutex);
    // A full cache is emptied at once; 192 entries hold two complete rounds of the ball.
    if (m_encoded.size() >= kMaxEncoded)
        m_encoded.clear();
    // Another thread may have encoded the same key in the meantime; emplace then keeps the entry
    // already there.
    m_encoded.emplace(key, bytes);
    return bytes;
}
