#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Reads the number at the start of a text the lenient way the box's replies
// need: leading blanks are skipped, the longest numeric prefix counts, and a
// text without one reads as 0 ("12abc" is 12, "abc" is 0).
class NumberText {
public:
    // Optional sign and decimal digits; saturates at the limits of qint64.
    static qint64 integerValue(QStringView text);
    // Optional sign, digits with an optional fraction and exponent.
    static double doubleValue(QStringView text);
    // The same number rounded to single precision, as a float parse would
    // read a version text; independent of the locale.
    static float floatValue(QStringView text);

    // The shortest text that reads back as the same value, as a number is
    // shown to the user: 8.2, 0.3, 5, 1e+16. Fixed notation from 1e-4 up to
    // 1e16, exponent notation beyond, as %g does.
    static QString shortestText(double value);

private:
    static qsizetype skipBlanks(QStringView text);
    // The numeric part after the leading blanks, empty when there is none.
    static QStringView decimalPrefix(QStringView text);
};
