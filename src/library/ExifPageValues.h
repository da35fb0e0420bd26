#pragma once

#include "library/ImageProperties.h"

#include <QString>
#include <optional>

// The values of one EXIF page: eight labels and the text of all TIFF
// entries. A label left empty (nothing) keeps whatever it showed before.
struct ExifPageValues {
    std::optional<QString> device;
    std::optional<QString> date;
    std::optional<QString> aperture;
    std::optional<QString> exposureTime;
    std::optional<QString> exposureComp;
    std::optional<QString> flash;
    std::optional<QString> focalLength;
    std::optional<QString> iso;
    QString exifText;

    // Nothing unless the picture has both an EXIF and a TIFF dictionary (a
    // page then keeps what it showed).
    static std::optional<ExifPageValues> fromProperties(const ImageProperties& properties);
    static std::optional<ExifPageValues> fromFile(const QString& path);

    // One "・key - value" line for every TIFF entry, in the file's order.
    static QString exifTexts(const PropertyList& tiff);
    static QString formatDateWithString(const std::optional<QVariant>& value);
    static QString formatAperture(const std::optional<QVariant>& value);
    // "2 s", "1/2.0 s".
    static QString formatExposureTime(const std::optional<QVariant>& value);
};
