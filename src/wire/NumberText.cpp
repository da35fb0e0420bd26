/*
 * Converts by first finding where the number ends: integers are built digit by digit straight from
 * the text, while both floating-point reads share decimalPrefix, so they agree on which characters
 * count and differ only in the conversion. The way back, shortestText, picks the notation from the
 * decimal exponent. Nothing is kept between calls and no locale is consulted.
 */
#include "wire/NumberText.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <charconv>
#include <cmath>
#include <limits>

namespace {
// ASCII digits only, unlike QChar::isDigit, which also takes the digits of other scripts:
// integerValue subtracts '0' from what passes here.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qsizetype skipDigits(QStringView text, qsizetype pos) {
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return pos;
}

bool isSign(QStringView text, qsizetype pos) {
    return pos < text.size() && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'));
}
} // namespace

qsizetype NumberText::skipBlanks(QStringView text) {
    qsizetype pos = 0;
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    return pos;
}

qint64 NumberText::integerValue(QStringView text) {
    qsizetype pos = skipBlanks(text);
    bool negative = false;
    if (isSign(text, pos)) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    // Accumulate towards the sign's own limit so that the most negative value
    // is reachable and overflow saturates instead of wrapping.
    constexpr qint64 maxValue = std::numeric_limits<qint64>::max();
    constexpr qint64 minValue = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        const int digit = text[pos].unicode() - '0';
        if (negative) {
            // The division truncates towards zero, which makes the bound exact. With value
            // -922337203685477580, digit 8 gives that same number as the bound, so the minimum
            // itself is reached; digit 9 gives -922337203685477579, and the minimum is returned
            // before the product could overflow.
            if (value < (minValue + digit) / 10)
                return minValue;
            value = value * 10 - digit;
        } else {
            if (value > (maxValue - digit) / 10)
                return maxValue;
            value = value * 10 + digit;
        }
    }
    return value;
}

QStringView NumberText::decimalPrefix(QStringView text) {
    const qsizetype start = skipBlanks(text);
    qsizetype pos = start;
    if (isSign(text, pos))
        ++pos;
    const qsizetype intStart = pos;
    pos = skipDigits(text, pos);
    qsizetype digits = pos - intStart;
    if (pos < text.size() && text[pos] == QLatin1Char('.')) {
        const qsizetype fracStart = pos + 1;
        const qsizetype fracEnd = skipDigits(text, fracStart);
        digits += fracEnd - fracStart;
        pos = fracEnd;
    }
    // A lone sign or point is no number, while "5." and ".5" each have a digit and pass.
    if (digits == 0)
        return {};
    // An exponent counts only when at least one digit follows it.
    if (pos < text.size() && (text[pos] == QLatin1Char('e') || text[pos] == QLatin1Char('E'))) {
        qsizetype expPos = pos + 1;
        if (isSign(text, expPos))
            ++expPos;
        const qsizetype expEnd = skipDigits(text, expPos);
        // "2e+" ends before the e and reads as 2; "2e+3x" keeps "2e+3".
        if (expEnd > expPos)
            pos = expEnd;
    }
    return text.mid(start, pos - start);
}

double NumberText::doubleValue(QStringView text) {
    // QString::toDouble always uses the C locale; a prefix that overflows
    // reads as infinity, which callers must be ready for.
    const QStringView prefix = decimalPrefix(text);
    return prefix.isEmpty() ? 0.0 : prefix.toString().toDouble();
}

float NumberText::floatValue(QStringView text) {
    // Rounded once, straight to single precision, whatever the locale.
    const QByteArray prefix = decimalPrefix(text).toLatin1();
    const char* first = prefix.constData();
    // from_chars takes a minus but rejects a plus.
    if (prefix.startsWith('+'))
        ++first;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(first, prefix.constData() + prefix.size(), value);
    if (error == std::errc::result_out_of_range)
        return prefix.startsWith('-') ? -std::numeric_limits<float>::infinity()
                                      : std::numeric_limits<float>::infinity();
    // An empty prefix arrives here as invalid_argument and gives 0.
    return error == std::errc() ? value : 0.0f;
}

QString NumberText::shortestText(double value) {
    if (!std::isfinite(value) || value == 0.0)
        return QString::number(value);
    const QString scientific = QString::number(value, 'e', QLocale::FloatingPointShortest);
    // Taken from the already rounded digits: 1e16 prints as "1e+16", so 16 selects exponent
    // notation, and 8.2 prints as "8.2e+00", so 0 selects fixed notation.
    const int exponent = scientific.mid(scientific.indexOf(u'e') + 1).toInt();
    if (exponent < -4 || exponent >= 16)
        return scientific;
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}
