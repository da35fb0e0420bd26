#pragma once

#include "base/PreferenceValue.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <type_traits>

// One typed preference: the key it is stored under, and what its getter gives
// while nothing is stored. ZUNODefaults holds the table of them.
template <typename T> struct Setting {
    static_assert(std::is_same_v<T, QString> || std::is_same_v<T, bool> ||
                      std::is_same_v<T, qint64> || std::is_same_v<T, double> ||
                      std::is_same_v<T, std::optional<qint64>> || std::is_same_v<T, QVariantMap>,
                  "a preference is text, a flag, a number, a number or nothing, a real, or a "
                  "record of named values");

    const char* key;
    T absent;

    // The stored value read as T, whatever kind it was stored as (see
    // PreferenceValue); `absent` for an invalid QVariant.
    T read(const QVariant& stored) const {
        if (!stored.isValid())
            return absent;
        if constexpr (std::is_same_v<T, QString>)
            return PreferenceValue::toText(stored);
        else if constexpr (std::is_same_v<T, bool>)
            return PreferenceValue::toBool(stored);
        else if constexpr (std::is_same_v<T, double>)
            return PreferenceValue::toDouble(stored);
        else if constexpr (std::is_same_v<T, QVariantMap>)
            return stored.toMap();
        else
            return PreferenceValue::toNumber(stored);
    }
};
