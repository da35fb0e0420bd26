/*
 * Turns a picture's EXIF and TIFF dictionaries into the texts of one EXIF page. fromProperties()
 * does the work, picking each label's source tag and formatting it through ExifFormat or
 * PropertyList::text(); fromFile() only puts ExifReader in front of it. A missing tag leaves some
 * labels unset and gives others a fixed text, and a page treats the two differently.
 */
#include "library/ExifPageValues.h"

#include "library/ExifFormat.h"
#include "library/ExifReader.h"

QString ExifPageValues::formatDateWithString(const std::optional<QVariant>& value) {
    return ExifFormat::date(value);
}

QString ExifPageValues::formatAperture(const std::optional<QVariant>& value) {
    return ExifFormat::aperture(value);
}

QString ExifPageValues::formatExposureTime(const std::optional<QVariant>& value) {
    return ExifFormat::exposureTime(value, QStringLiteral("%1 s"), QStringLiteral("1/%1 s"));
}

QString ExifPageValues::exifTexts(const PropertyList& tiff) {
    QString text;
    for (const auto& [key, value] : tiff.entries()) {
        const QString shown = key == QLatin1String("DateTime") ? formatDateWithString(value)
                                                               : PropertyList::text(value);
        // Both arguments go in with one arg() call, so a value that itself contains %1 or %2 is
        // shown as it is and not filled in again.
        text += QStringLiteral("・%1 - %2\n").arg(key, shown);
    }
    return text;
}

std::optional<ExifPageValues> ExifPageValues::fromProperties(const ImageProperties& properties) {
    // ExifReader leaves a dictionary without entries unset, so a file with TIFF tags alone gives
    // no page at all.
    if (!properties.exif || !properties.tiff)
        return std::nullopt;
    const PropertyList& exif = *properties.exif;
    const PropertyList& tiff = *properties.tiff;
    ExifPageValues page;

    if (const auto model = tiff.value(QStringLiteral("Model")))
        page.device = PropertyList::text(*model).remove(QStringLiteral("EOS"));
    // The formatters give "" for nothing, so these three labels are always set.
    // When the picture was taken; TIFF DateTime is when the file was last
    // written (an editor changes it), so it only stands in.
    auto taken = exif.value(QStringLiteral("DateTimeOriginal"));
    if (!taken)
        taken = tiff.value(QStringLiteral("DateTime"));
    page.date = formatDateWithString(taken);
    auto aperture = exif.value(QStringLiteral("FNumber"));
    if (!aperture)
        aperture = exif.value(QStringLiteral("ApertureValue"));
    page.aperture = formatAperture(aperture);
    page.exposureTime = formatExposureTime(exif.value(QStringLiteral("ExposureTime")));

    // By the rule in ExifFormat a bias of -0.33 becomes floor(-2.8) / 10 and shows as "-0.3".
    // Without a bias the label falls back to the ExposureMode value.
    if (const auto bias = exif.value(QStringLiteral("ExposureBiasValue"))) {
        page.exposureComp =
            QString::asprintf("%.1f", static_cast<double>(ExifFormat::roundedBias(bias)));
    } else if (const auto mode = exif.value(QStringLiteral("ExposureMode"))) {
        page.exposureComp = PropertyList::text(*mode);
    }
    if (const auto flash = exif.value(QStringLiteral("Flash")))
        page.flash = QString::number(flash->toLongLong());
    if (const auto focal = exif.value(QStringLiteral("FocalLength")))
        page.focalLength = PropertyList::text(*focal) + QStringLiteral(" mm");
    // ExifReader delivers this tag as a list even for a single number: a list holding 400 shows as
    // "400".
    const auto iso = ExifFormat::firstElement(exif.value(QStringLiteral("ISOSpeedRatings")));
    page.iso = iso ? PropertyList::text(*iso) : QStringLiteral("N/A");
    page.exifText = exifTexts(tiff);
    return page;
}

std::optional<ExifPageValues> ExifPageValues::fromFile(const QString& path) {
    return fromProperties(ExifReader::readFile(path));
}
