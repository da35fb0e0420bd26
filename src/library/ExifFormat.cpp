/*
 * Turns optional property values into display text, or into a rounded number for the bias, without
 * keeping any state. An absent value is accepted throughout, so a caller can pass the result of a
 * dictionary lookup straight in.
 */
#include "library/ExifFormat.h"

#include "library/PropertyList.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

QString ExifFormat::exposureTime(const std::optional<QVariant>& value, const QString& wholeFormat,
                                 const QString& fractionFormat) {
    if (!value)
        return QString();
    const float x = value->toFloat();
    if (x >= 1.0f)
        return wholeFormat.arg(PropertyList::text(*value));
    // For example 0.004 gives 250.0, which the page's format shows as "1/250.0 s".
    return fractionFormat.arg(QString::asprintf("%0.1f", 1.0 / static_cast<double>(x)));
}

QString ExifFormat::aperture(const std::optional<QVariant>& value) {
    if (!value)
        return QString();
    return QStringLiteral("f/") + PropertyList::text(*value);
}

float ExifFormat::roundedBias(const std::optional<QVariant>& value) {
    const float v = value ? value->toFloat() : 0.0f;
    // Adding 0.05 before the floor rounds to the nearest tenth for negative values too: -0.333
    // becomes -2.83, floors to -3 and gives -0.3, where cutting off the decimals would give -0.2.
    const float scaled = static_cast<float>((static_cast<double>(v) + 0.05) * 10.0);
    return std::floor(scaled) / 10.0f;
}

QString ExifFormat::date(const std::optional<QVariant>& value) {
    if (!value)
        return QString();
    const QString text = PropertyList::text(*value);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The fixed locale keeps the month name English whatever the system language: "2014:05:03
    // 10:20:30" becomes "May 3, 2014".
    const QDateTime parsed = english.toDateTime(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!parsed.isValid())
        return text;
    return english.toString(parsed.date(), QStringLiteral("MMMM d, yyyy"));
}

std::optional<QVariant> ExifFormat::firstElement(const std::optional<QVariant>& value) {
    if (!value)
        return std::nullopt;
    if (value->typeId() != QMetaType::QVariantList)
        return value;
    const QVariantList items = value->toList();
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}
