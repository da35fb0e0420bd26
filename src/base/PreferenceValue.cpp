#include "base/PreferenceValue.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

double leadingNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return 1;
    // Trailing text is ignored: "12.5mm" gives 12.5, "1e" gives 1 and "abc" gives 0.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(trimmed);
    return match.hasMatch() ? match.captured(0).toDouble() : 0;
}

qint64 truncated(double value) {
    // NaN compares false with both limits and would reach the cast, which is undefined for it as
    // for out-of-range values.
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or past it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    // Drops the fraction towards zero: -2.7 becomes -2.
    return static_cast<qint64>(value);
}

} // namespace

double PreferenceValue::toDouble(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString:
        return leadingNumber(value.toString());
    case QMetaType::QByteArray:
        return leadingNumber(QString::fromUtf8(value.toByteArray()));
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0;
}

qint64 PreferenceValue::toNumber(const QVariant& value) {
    // These types skip the double, which cannot hold every integer above 2^53: 9007199254740993
    // would come back as 9007199254740992.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    default:
        return truncated(toDouble(value));
    }
}

bool PreferenceValue::toBool(const QVariant& value) {
    // "yes" and "0.5" are true; "no" and "on" hold no number and are false.
    return toDouble(value) != 0;
}

QString PreferenceValue::toText(const QVariant& value) {
    switch (value.typeId()) {
    // Lists and maps give a null text, which isNull() tells apart from a stored empty one.
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QStringList:
        return QString();
    case QMetaType::QString: {
        // A stored empty text is empty, not absent.
        const QString text = value.toString();
        return text.isNull() ? QString(QLatin1String("")) : text;
    }
    default:
        return value.toString();
    }
}
