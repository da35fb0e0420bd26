/*
 * Turns camera property replies into the short texts of the exposure readouts. The readers of a
 * reply turn a missing or empty one into "N/A", put the brand's prefix on and run the result
 * through orNa; the placeholder has to reach orNa without a prefix to be recognised. Where a
 * function returns an optional, nothing means "no text from here", which is not the same as the
 * "N/A" text.
 */
#include "programs/ReadoutTexts.h"

namespace ReadoutTexts {

namespace {

QString placeholder() {
    return QString::fromLatin1(kPlaceholder);
}

QString na() {
    return QString::fromLatin1(kNotAvailable);
}

// An empty text or the placeholder reads "N/A".
QString orNa(const QString& text) {
    return text.isEmpty() || text == placeholder() ? na() : text;
}

// The placeholder is never prefixed.
QString prefixed(const QString& prefix, const QString& value) {
    return value == placeholder() ? value : prefix + value;
}

} // namespace

QString shutterSpeed(const Reply& reply) {
    return reply ? orNa(reply->current()) : na();
}

QString aperture(const Reply& reply, bool nikon) {
    if (!reply)
        return na();
    const QString current = reply->current();
    // Tested before the prefix goes on: a bare "F" is not empty and would pass orNa.
    if (current.isEmpty())
        return na();
    return orNa(nikon ? current.toUpper() : prefixed(QStringLiteral("F"), current));
}

QString iso(const Reply& reply) {
    if (!reply || reply->current().isEmpty())
        return na();
    return orNa(prefixed(QStringLiteral("ISO"), reply->current()));
}

std::optional<QString> nikonAutoIso(const Reply& reply, const QString& autoText) {
    if (!reply)
        return na();
    // The Nikon getter prefixes its value with "ISO ".
    QString current = reply->current().toLower();
    // "ISO ON" becomes "on" and gives autoText; "ISO 400" becomes "400" and gives nothing.
    if (current.startsWith(QLatin1String("iso ")))
        current = current.mid(4);
    if (current.trimmed() == QLatin1String("on"))
        return autoText;
    return std::nullopt;
}

std::optional<QString> exposureCompensation(const Reply& reply) {
    if (!reply)
        return na();
    // Nikon bodies name the property as the picture-transfer standard does,
    // "Exposure Bias Compensation"; read only for the exact label, their
    // readout would keep "N/A" for ever.
    if (reply->label() != QLatin1String("Exposure Compensation") &&
        reply->label() != QLatin1String("Exposure Bias Compensation"))
        return std::nullopt;
    if (reply->current().isEmpty())
        return na();
    return orNa(prefixed(QStringLiteral("EV"), reply->current()));
}

std::optional<Battery> battery(const QString& value) {
    if (value == placeholder())
        return std::nullopt;
    // Text that is no number converts to 0 and gets the empty picture. The level is stored
    // unclamped; 69 picks the 50 picture, 70 the 75 one.
    const qint64 n = value.trimmed().toLongLong();
    Battery result;
    result.level = n;
    if (n <= 24)
        result.picture = QString::fromLatin1(kEmptyBattery);
    else if (n <= 49)
        result.picture = QStringLiteral("icon_battery_25");
    else if (n <= 69)
        result.picture = QStringLiteral("icon_battery_50");
    else if (n <= 99)
        result.picture = QStringLiteral("icon_battery_75");
    else
        result.picture = QStringLiteral("icon_battery_100");
    return result;
}

QString afterLast(const QString& text, const QString& prefix) {
    // With the prefix "F", "F2.8" gives "2.8".
    const qsizetype at = text.lastIndexOf(prefix);
    return at < 0 ? text : text.mid(at + prefix.size());
}

} // namespace ReadoutTexts
