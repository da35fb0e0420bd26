#include "LaunchOptions.h"

#include "BoxEndpoint.h"
#include "Personality.h"

QString LaunchOptions::usage() {
    return QStringLiteral(
               "usage: zuno-remote [--box HOST[:PORT]] [--demo[=PERSONALITY]] [--help]\n"
               "\n"
               "Remote control for a Canon or Nikon camera through the ZUNO Remote box.\n"
               "\n"
               "  --box HOST[:PORT]      talk to the box at this address (port 11000 unless "
               "given)\n"
               "                         instead of the .1 of this computer's network\n"
               "  --demo[=PERSONALITY]   run a simulated box inside the program on a free\n"
               "                         loopback port and use it; PERSONALITY picks the camera\n"
               "                         (%1; default canon)\n"
               "  --help                 show this text\n")
        .arg(Personality::names().join(QStringLiteral(", ")));
}

LaunchOptions::ParseResult LaunchOptions::parse(const QStringList& arguments) {
    LaunchOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            return {std::nullopt, QString(), true};
        } else if (arg == QLatin1String("--demo")) {
            options.demoPersonality = QString();
        } else if (arg.startsWith(QLatin1String("--demo="))) {
            options.demoPersonality = arg.mid(7);
        } else if (arg == QLatin1String("--box")) {
            if (i + 1 >= arguments.size())
                return {std::nullopt, QStringLiteral("--box needs an address"), false};
            options.box = arguments.at(++i);
        } else if (arg.startsWith(QLatin1String("--box="))) {
            options.box = arg.mid(6);
        } else {
            return {std::nullopt, QStringLiteral("unknown argument: %1").arg(arg), false};
        }
    }
    if (options.box && options.demoPersonality)
        return {std::nullopt, QStringLiteral("--box and --demo exclude each other"), false};
    if (options.box && !BoxEndpoint::parse(*options.box))
        return {std::nullopt, QStringLiteral("not a box address: %1").arg(*options.box), false};
    return {options, QString(), false};
}
