/*
 * Builds the short summary text for a picture: the file's EXIF dictionary is read, then summaryOf
 * appends the lines in a fixed order. Only a missing dictionary gives no summary at all; a single
 * missing value still gets its line.
 */
#include "library/ExifSummary.h"

#include "library/ExifFormat.h"
#include "library/ExifReader.h"

std::optional<PropertyList> ExifSummary::exifInfoWithPhotoPath(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    // The TIFF entries are dropped; a file that has only those counts as having no EXIF.
    return ExifReader::readFile(path).exif;
}

QString ExifSummary::appendLine(const QString& text, const std::optional<QString>& lineText) {
    if (!lineText)
        return text;
    return text + QStringLiteral("\n  ") + *lineText + QStringLiteral("  ");
}

QString ExifSummary::formatExposureTime(const std::optional<QVariant>& value) {
    return ExifFormat::exposureTime(value, QStringLiteral("%1s"), QStringLiteral("1/%1s"));
}

QString ExifSummary::formatAperture(const std::optional<QVariant>& value) {
    return ExifFormat::aperture(value);
}

QString ExifSummary::formatBiasValue(const std::optional<QVariant>& value) {
    return QString::asprintf("EV%.1f", static_cast<double>(ExifFormat::roundedBias(value)));
}

QString ExifSummary::summaryOf(const PropertyList& exif) {
    QString text = QStringLiteral("      INFO.      ");
    // An absent exposure time or aperture comes back as "", not as nothing, so appendLine still
    // adds a line, of four spaces, and the lines below keep their place.
    text = appendLine(text, formatExposureTime(exif.value(QStringLiteral("ExposureTime"))));
    text = appendLine(text, formatAperture(exif.value(QStringLiteral("FNumber"))));
    const auto iso = ExifFormat::firstElement(exif.value(QStringLiteral("ISOSpeedRatings")));
    text = appendLine(text, iso ? QStringLiteral("ISO") + PropertyList::text(*iso)
                                : QStringLiteral("ISO N/A"));
    // Without a bias entry this line reads "EV0.0".
    text = appendLine(text, formatBiasValue(exif.value(QStringLiteral("ExposureBiasValue"))));
    return text;
}

std::optional<QString> ExifSummary::baseExifStringWithPhotoPath(const QString& path) {
    const auto exif = exifInfoWithPhotoPath(path);
    if (!exif)
        return std::nullopt;
    return summaryOf(*exif);
}
