#pragma once

#include <QByteArray>
#include <optional>

// The camera's burst count reply: "Name:value" lines, names compared in lower
// case; lines without ":" and other names are ignored.
class BurstNumberParse {
public:
    struct Values {
        std::optional<qint64> current;
        std::optional<qint64> bottom;
        std::optional<qint64> top;
        bool operator==(const Values&) const = default;
    };

    static Values parse(const QByteArray& body);
};
