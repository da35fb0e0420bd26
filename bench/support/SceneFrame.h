#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

// A 1056 × 704 live-view-like frame for the analysis benchmarks: a sky
// gradient from `top` to `bottom` under 400 coloured patches placed from
// `seed`.
inline QImage sceneFrame(quint32 seed = 3, QColor top = QColor(40, 90, 200),
                         QColor bottom = QColor(250, 250, 240)) {
    QImage image(1056, 704, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 704);
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(seed);
    for (int i = 0; i < 400; ++i)
        painter.fillRect(random.bounded(1000), random.bounded(650), 4 + random.bounded(50),
                         4 + random.bounded(50), QColor::fromRgb(random.generate() | 0xff000000u));
    return image;
}
