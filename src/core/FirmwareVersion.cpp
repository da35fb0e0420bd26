/*
 * Reads version texts in two ways: number() is lenient and serves comparison, while isReadable()
 * and isReadableDevice() are strict and decide whether a text may be used at all. inOneForm() and
 * shown() prepare texts for display.
 */
#include "core/FirmwareVersion.h"

#include "wire/NumberText.h"

#include <algorithm>

namespace {

bool allDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    // ASCII digits only; QChar::isDigit() would also let digits of other scripts through.
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

float FirmwareVersion::number(const QString& version) {
    return NumberText::floatValue(version);
}

bool FirmwareVersion::isUpToDate(const QString& version) {
    // Both sides take the same float reading, so "2.6" equals "2.600" and rounding cannot separate
    // them.
    return number(version) >= number(QString::fromLatin1(kLatest));
}

QString FirmwareVersion::withoutLineEnd(const QString& text) {
    // Tested before the lone "\n", which would match too and leave the "\r" behind. Just one line
    // end goes: "2.51\n\n" keeps one and is unreadable.
    if (text.endsWith(QLatin1String("\r\n")))
        return text.chopped(2);
    if (text.endsWith(u'\n'))
        return text.chopped(1);
    return text;
}

namespace {

// The digits after the dot; empty without one.
QString fractionOf(const QString& version) {
    const qsizetype dot = version.indexOf(u'.');
    return dot < 0 ? QString() : version.mid(dot + 1);
}

QString withDecimals(const QString& version, qsizetype decimals) {
    const qsizetype dot = version.indexOf(u'.');
    const QString whole = dot < 0 ? version : version.left(dot);
    QString fraction = fractionOf(version);
    if (fraction.size() > decimals)
        fraction.truncate(decimals);
    else
        fraction += QString(decimals - fraction.size(), u'0');
    return fraction.isEmpty() ? whole : whole + u'.' + fraction;
}

qsizetype significantDecimals(const QString& version) {
    QString fraction = fractionOf(version);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    return fraction.size();
}

} // namespace

FirmwareVersion::Pair FirmwareVersion::inOneForm(const QString& current, const QString& latest) {
    const QString box = withoutLineEnd(current);
    if (!isReadable(box) || !isReadable(latest))
        return {shown(box), latest};
    // For "2.51" and "2.600" this is max(2, 1) = 2; for "2" it is max(0, 1) = 1, giving "2.0" and
    // "2.6". The maximum ensures that truncation drops nothing but the carried version's trailing
    // zeros.
    const qsizetype decimals = std::max(fractionOf(box).size(), significantDecimals(latest));
    return {withDecimals(box, decimals), withDecimals(latest, decimals)};
}

bool FirmwareVersion::isReadable(const QString& version) {
    const QString text = withoutLineEnd(version);
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return allDigits(text);
    // Both parts need a digit, so "2." and ".5" fail; "1.2.3" fails because its second dot falls
    // in the fraction.
    return allDigits(QStringView(text).left(dot)) && allDigits(QStringView(text).mid(dot + 1));
}

bool FirmwareVersion::isReadableDevice(const QString& deviceVersion) {
    return allDigits(withoutLineEnd(deviceVersion));
}

QString FirmwareVersion::shown(const QString& text) {
    QString out;
    const QStringView view(text);
    // The limit counts characters before escaping, so the result can be longer than 40: a line
    // feed alone becomes the four characters \x0a.
    const QStringView kept = view.left(kShownLimit);
    for (const QChar c : kept) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f && u != u'<' && u != u'>' && u != u'&')
            out += c;
        else if (u < 0x100)
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
    }
    if (kept.size() < view.size())
        out += QStringLiteral("...");
    return out;
}
