/*
 * Looks properties up by key in an ordered list and prints their values as text, going into lists
 * item by item.
 */
#include "library/PropertyList.h"

#include <QStringList>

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
    case QMetaType::Float:
        // Sixteen digits keep 0.1 as "0.1"; seventeen would print 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 16);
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
