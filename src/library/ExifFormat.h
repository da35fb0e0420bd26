#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// The formatting rules shared by the EXIF page and the short summary.
class ExifFormat {
public:
    ExifFormat() = delete;

    // Nothing gives "". x = the value in single precision; x >= 1: the
    // value's own text in wholeFormat ("%1 s"); otherwise 1 / x, computed in
    // double precision, with one decimal in fractionFormat ("1/%1 s").
    static QString exposureTime(const std::optional<QVariant>& value, const QString& wholeFormat,
                                const QString& fractionFormat);
    // Nothing gives "", otherwise "f/<value>".
    static QString aperture(const std::optional<QVariant>& value);
    // The compensation rounded to one decimal the way the camera readouts do:
    // floor(float((v + 0.05) * 10)) / 10 with v and the result in single
    // precision.
    static float roundedBias(const std::optional<QVariant>& value);
    // "yyyy:MM:dd HH:mm:ss" becomes "MMMM d, yyyy" (en_US); a text that does
    // not parse comes back unchanged, nothing gives "".
    static QString date(const std::optional<QVariant>& value);
    // The first element of a list (or the value itself); nothing for an
    // absent value or an empty list.
    static std::optional<QVariant> firstElement(const std::optional<QVariant>& value);
};
