#include "app/LaunchOptions.h"

#include "link/runner/BoxEndpoint.h"
#include "sim/Personality.h"

QString LaunchOptions::usage() {
    return QStringLiteral(
               "usage: zuno-remote [--box HOST[:PORT]] [--demo[=PERSONALITY]] [--help] "
               "[--version]\n"
               "\n"
               "Remote control for a Canon or Nikon camera through the ZUNO Remote box.\n"
               "\n"
               "  --box HOST[:PORT]      talk to the box at this address (port 11000 unless "
               "given)\n"
               "                         instead of the .1 of this computer's network\n"
               "  --demo[=PERSONALITY]   run a simulated box inside the program on a free\n"
               "                         loopback port and use it; PERSONALITY picks the camera\n"
               "                         (%1; default canon)\n"
               "  --help                 show this text\n"
               "  --version              show the program's version\n")
        .arg(Personality::names().join(QStringLiteral(", ")));
}

LaunchOptions::ParseResult LaunchOptions::parse(const QStringList& arguments) {
    LaunchOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return {std::nullopt, QString(), true};
        QString error;
        switch (options.take(arguments, i, &error)) {
        case BoxChoice::Taken::Yes:
            continue;
        case BoxChoice::Taken::Error:
            return {std::nullopt, error, false};
        case BoxChoice::Taken::No:
            return {std::nullopt, QStringLiteral("unknown argument: %1").arg(arg), false};
        }
    }
    if (const QString conflict = options.conflict(); !conflict.isEmpty())
        return {std::nullopt, conflict, false};
    if (options.box && !BoxEndpoint::parse(*options.box))
        return {std::nullopt, QStringLiteral("not a box address: %1").arg(*options.box), false};
    return {options, QString(), false};
}
