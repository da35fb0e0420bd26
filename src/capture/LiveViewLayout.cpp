/*
 * Stateless helpers that turn sizes, settings and a camera's model name into what live view shows
 * or does. The picture and its grid are placed by the same comparison of aspect ratios, so a
 * change to one must be matched in the other.
 */
#include "capture/LiveViewLayout.h"

#include <QStringList>

QRectF LiveViewLayout::pictureRect(QSizeF area, QSizeF image) {
    if (image.width() <= 0 || image.height() <= 0 || area.width() <= 0 || area.height() <= 0)
        return {};
    const double ri = image.width() / image.height();
    const double rv = area.width() / area.height();
    // For a 1600 × 900 area and a 3:2 picture, 1.78 > 1.5, so the picture becomes 1350 × 900 with
    // 125 left free on each side.
    const QSizeF size = rv > ri ? QSizeF(area.height() * ri, area.height())
                                : QSizeF(area.width(), area.width() / ri);
    return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                  size);
}

LiveViewLayout::GridPin LiveViewLayout::gridPin(QSizeF area, QSizeF image) {
    if (image.height() <= 0 || area.height() <= 0)
        return GridPin::TopBottom;
    const double ri = image.width() / image.height();
    const double rv = area.width() / area.height();
    return rv < ri ? GridPin::LeftRight : GridPin::TopBottom;
}

QString LiveViewLayout::gridImage(qint64 gridColor) {
    switch (gridColor) {
    case 1:
        return QStringLiteral("ico_maskgrids_red");
    case 2:
        return QStringLiteral("ico_maskgrids_white");
    default:
        return QStringLiteral("ico_maskgrids_green");
    }
}

int LiveViewLayout::zoomFactor(qint64 step) {
    return step <= 0 ? 1 : int(5 * step);
}

QString LiveViewLayout::zoomLabel(qint64 step) {
    return QStringLiteral("%1x").arg(zoomFactor(step));
}

bool LiveViewLayout::needStopLiveViewForCapture(const QString& cameraModel, bool canon) {
    if (canon)
        return false;
    // Whole upper-cased words are compared, so "Nikon D3" matches but "Nikon D3X" does not, as it
    // would in a substring search.
    static const QStringList kOlderBodies = {u"D700"_qs, u"D3"_qs,    u"D300"_qs, u"D300S"_qs,
                                             u"D90"_qs,  u"D5000"_qs, u"D60"_qs};
    const QStringList words = cameraModel.toUpper().split(u' ', Qt::SkipEmptyParts);
    for (const QString& word : words)
        if (kOlderBodies.contains(word))
            return true;
    return false;
}
