/*
 * Fills in what a picture's name is made of, from the camera's file name and the picture's EXIF.
 * `readExif` replaces capture time and exposure values with those it finds, but sets serial and
 * camera only while they are empty, so values known from the box must be in place before it is
 * called.
 */
#include "session/PictureFacts.h"

#include "library/ExifFormat.h"
#include "library/PropertyList.h"

#include <cmath>

namespace {

QString exposureText(double seconds) {
    // 0.004 s gives "1/250" and 2.5 s gives "2.5"; zero, which a value that is no number also
    // converts to, gives an empty text.
    if (seconds <= 0)
        return {};
    if (seconds < 1)
        return QStringLiteral("1/%1").arg(std::lround(1 / seconds));
    return QString::number(seconds, 'g', 3);
}

} // namespace

void PictureFacts::setCameraName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name without a dot, or with its only dot in front, has no extension. "A.B.JPG" divides at
    // the last dot.
    if (dot <= 0) {
        original = fileName;
        ext.clear();
        return;
    }
    original = fileName.left(dot);
    ext = fileName.mid(dot + 1);
}

void PictureFacts::readExif(const ImageProperties& properties) {
    if (properties.exif) {
        const PropertyList& exif = *properties.exif;
        if (const auto taken = exif.value(QStringLiteral("DateTimeOriginal"))) {
            const QDateTime parsed = QDateTime::fromString(PropertyList::text(*taken),
                                                           QStringLiteral("yyyy:MM:dd HH:mm:ss"));
            // An unreadable time is not stored, so `when()` can still fall back to the arrival.
            if (parsed.isValid())
                captured = parsed;
        }
        if (const auto iso =
                ExifFormat::firstElement(exif.value(QStringLiteral("ISOSpeedRatings"))))
            this->iso = PropertyList::text(*iso);
        if (const auto time = exif.value(QStringLiteral("ExposureTime")))
            shutter = exposureText(time->toDouble());
        if (const auto f = exif.value(QStringLiteral("FNumber")))
            aperture = QString::number(f->toDouble(), 'g', 3);
        if (const auto body = exif.value(QStringLiteral("BodySerialNumber"));
            body && serial.isEmpty())
            serial = PropertyList::text(*body);
    }
    if (camera.isEmpty() && properties.tiff)
        if (const auto model = properties.tiff->value(QStringLiteral("Model")))
            camera = PropertyList::text(*model).trimmed();
}
