#include "sim/SceneRenderer.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Encoded frames kept; the scene changes only with focus and zoom.
constexpr size_t kMaxEncoded = 64;

} // namespace

int SceneRenderer::blurLevel(int focusPosition) {
    return std::min(kLevels - 1, std::abs(focusPosition - kSharpPosition) / kPositionsPerLevel);
}

QImage SceneRenderer::renderSharp() {
    QImage image(kFrameSize, QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    // Fine texture everywhere: a checkerboard of 8-pixel squares with noise.
    QRandomGenerator random(20261222);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            const int noise = int(random.bounded(24));
            const int base = dark ? 60 : 190;
            line[x] = qRgb(base + noise, base - 20 + noise, base - 40 + noise);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Large shapes with hard edges.
    painter.fillRect(QRect(w / 10, h / 8, w / 4, h / 3), QColor(200, 40, 40));
    painter.setBrush(QColor(30, 120, 220));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(w * 2 / 3, h / 2), h / 4, h / 4);
    painter.setPen(QPen(QColor(250, 250, 250), 3));
    for (int i = 0; i < 12; ++i) {
        const double angle = i * M_PI / 12;
        const QPointF centre(w / 2.0, h * 0.75);
        painter.drawLine(centre, centre + QPointF(std::cos(angle), -std::sin(angle)) * (h / 5.0));
    }
    // Stripes of falling pitch, a resolution chart.
    for (int i = 0; i < 16; ++i) {
        const int pitch = 2 + i / 3;
        painter.fillRect(QRect(w * 3 / 4 + i * pitch * 2, h / 10, pitch, h / 5), Qt::black);
    }
    painter.end();
    return image;
}

QImage SceneRenderer::boxBlur(const QImage& source, int radius) {
    // Two passes of a running box filter, across and down, approximate a
    // soft lens blur.
    QImage image = source.copy();
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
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
    std::vector<QRgb> in(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        in[size_t(i)] = line[i * step];
    const auto at = [&](int i) { return in[size_t(std::clamp(i, 0, count - 1))]; };
    const int n = 2 * radius + 1;
    int r = 0, g = 0, b = 0;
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

const QImage& SceneRenderer::level(int index) const {
    auto found = m_levels.find(index);
    if (found != m_levels.end())
        return found->second;
    QImage image = index == 0 ? renderSharp() : boxBlur(level(0), index * 2);
    return m_levels.emplace(index, std::move(image)).first->second;
}

QImage SceneRenderer::frame(int focusPosition, int zoom, QPoint centre) const {
    QMutexLocker lock(&m_mutex);
    const QImage& picture = level(blurLevel(focusPosition));
    if (zoom <= 0)
        return picture;
    const QSize crop = kFrameSize / (zoom + 1);
    QRect rect(QPoint(0, 0), crop);
    rect.moveCenter(centre);
    rect.moveLeft(std::clamp(rect.left(), 0, kFrameSize.width() - crop.width()));
    rect.moveTop(std::clamp(rect.top(), 0, kFrameSize.height() - crop.height()));
    return picture.copy(rect).scaled(kFrameSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QByteArray SceneRenderer::jpeg(int focusPosition, int zoom, QPoint centre) const {
    const FrameKey key{blurLevel(focusPosition), std::max(zoom, 0), zoom > 0 ? centre.x() : 0,
                       zoom > 0 ? centre.y() : 0};
    {
        QMutexLocker lock(&m_mutex);
        auto found = m_encoded.find(key);
        if (found != m_encoded.end())
            return found->second;
    }
    const QImage image = frame(focusPosition, zoom, centre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    QMutexLocker lock(&m_mutex);
    if (m_encoded.size() >= kMaxEncoded)
        m_encoded.clear();
    m_encoded.emplace(key, bytes);
    return bytes;
}
