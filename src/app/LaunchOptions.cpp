/*
 * Turns the command line into launch options, a request for help or an error text. parse()
 * registers the known options with an OptionWalker, walks the arguments and then checks the
 * collected values, returning at the first problem.
 */
#include "app/LaunchOptions.h"

#include "base/OptionWalker.h"
#include "link/runner/BoxEndpoint.h"
#include "sim/Personality.h"

// The %1 in the text is filled from Personality::names(), so the list of cameras follows that
// function without an edit here.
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
    bool help = false;
    OptionWalker walker;
    walker.flag(QStringLiteral("--help"), &help)
        .ends()
        .flag(QStringLiteral("-h"), &help)
        .ends()
        .unknown(
            [](const QString& arg) { return QStringLiteral("unknown argument: %1").arg(arg); });
    options.addOptions(walker);
    if (const QString error = walker.walk(arguments); !error.isEmpty())
        return {std::nullopt, error, false};
    // Tested after the walk but before the checks on values: "--help --bogus" reports the unknown
    // argument, while "--help" beside a malformed --box address still asks for the help text.
    if (help)
        return {std::nullopt, QString(), true};
    if (const QString conflict = options.conflict(); !conflict.isEmpty())
        return {std::nullopt, conflict, false};
    // An unset box skips this test, since having no address is valid.
    if (options.box && !BoxEndpoint::parse(*options.box))
        return {std::nullopt, QStringLiteral("not a box address: %1").arg(*options.box), false};
    return {options, QString(), false};
}
