#pragma once

#include <QString>
#include <QVariant>

// Reads a stored preference value as the kind its key expects, whatever kind
// it was stored as. Every value has a number and a boolean reading: a text
// "1" reads as 1 and true, "true" as 1 and true, "2.5" as 2 (2.5 as double),
// text that starts with no number as 0 and false. The per-user store on
// Linux keeps every plain value as text, so this is also how numbers and
// booleans come back from it.
class PreferenceValue {
public:
    PreferenceValue() = delete;

    static qint64 toNumber(const QVariant& value);
    static double toDouble(const QVariant& value);
    static bool toBool(const QVariant& value);
    // Numbers and booleans as their text; a null QString for lists and maps.
    static QString toText(const QVariant& value);
};
