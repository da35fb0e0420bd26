/*
 * Parses the two box options one argument at a time, leaving anything else to the caller as
 * Taken::No. A repeated option overwrites its earlier value.
 */
#include "core/BoxChoice.h"

BoxChoice::Taken BoxChoice::take(const QStringList& arguments, qsizetype& i, QString* error) {
    const QString& arg = arguments.at(i);
    if (arg == QLatin1String("--demo")) {
        demoPersonality = QString();
    } else if (arg.startsWith(QLatin1String("--demo="))) {
        demoPersonality = arg.mid(7);
    } else if (arg == QLatin1String("--box")) {
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("--box needs an address");
            return Taken::Error;
        }
        // Steps i onto the value, so the caller's own increment then passes both.
        box = arguments.at(++i);
    } else if (arg.startsWith(QLatin1String("--box="))) {
        box = arg.mid(6);
    } else {
        return Taken::No;
    }
    return Taken::Yes;
}

QString BoxChoice::conflict() const {
    // Tests presence, not content, so a bare --demo counts too.
    return box && demoPersonality ? QStringLiteral("--box and --demo exclude each other")
                                  : QString();
}
