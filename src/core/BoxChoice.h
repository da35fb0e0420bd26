#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Where a program finds its box, from its command line: --box HOST[:PORT]
// (an explicit address) or --demo[=PERSONALITY] (the simulator inside the
// process). zuno-remote and zuno-cli read these two options alike.
struct BoxChoice {
    std::optional<QString> box;
    std::optional<QString> demoPersonality; // set (possibly empty) with --demo

    enum class Taken { No, Yes, Error };
    // Reads arguments[i] when it is one of the two options, moving i past a
    // separate "--box ADDRESS" value; *error says what is wrong on Error.
    Taken take(const QStringList& arguments, qsizetype& i, QString* error);

    // The error text when both options were given, else an empty text.
    QString conflict() const;
};
