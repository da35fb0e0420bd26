#pragma once

#include "library/PropertyList.h"

#include <QString>
#include <QVariant>
#include <optional>

// The short shooting summary shown beside a picture taken in this session:
// exposure time, aperture, ISO and compensation under "      INFO.      ".
class ExifSummary {
public:
    ExifSummary() = delete;

    // Nothing for an empty path, an unreadable file or a file without EXIF.
    static std::optional<QString> baseExifStringWithPhotoPath(const QString& path);
    static std::optional<PropertyList> exifInfoWithPhotoPath(const QString& path);
    // A line break, two spaces, the text, two spaces; nothing appends nothing.
    static QString appendLine(const QString& text, const std::optional<QString>& lineText);
    // "2s", "1/250.0s".
    static QString formatExposureTime(const std::optional<QVariant>& value);
    static QString formatAperture(const std::optional<QVariant>& value);
    // "EV-0.3"; an absent value counts as 0.
    static QString formatBiasValue(const std::optional<QVariant>& value);

    // The summary of already read EXIF properties.
    static QString summaryOf(const PropertyList& exif);
};
