#include "library/PropertyList.h"

#include "wire/NumberText.h"

#include <QByteArray>
#include <QStringList>

#include <charconv>

std::optional<QVariant> PropertyList::value(const QString& key) const {
    // append() does not check for duplicates, so with a repeated key the earliest entry wins.
    for (const Entry& entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return std::nullopt;
}

QString PropertyList::text(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
        return NumberText::shortestText(value.toDouble());
    case QMetaType::Float: {
        // A float's own shortest digits (8.2, not 8.199999809265137).
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value.toFloat()).ptr;
        return NumberText::shortestText(QByteArray(digits, end - digits).toDouble());
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant& item : value.toList())
            items << QStringLiteral("    ") + text(item);
        return QStringLiteral("(\n") + items.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
    }
    default:
        return value.toString();
    }
}
