/*
 * Turns the command line into options, a command name and that command's own arguments, and builds
 * the usage text from the command table. Parsing goes from the global options to the command word
 * and then lets the command check the rest, so a bad line is refused before the box is contacted.
 * The result holds options only when everything fitted.
 */
#include "cli/CliOptions.h"

#include "base/OptionWalker.h"
#include "cli/CliCommand.h"

QString CliOptions::usage() {
    QString text = QStringLiteral(
        "usage: zuno-cli [--box HOST[:PORT]] [--demo[=PERSONALITY]] [--json] [--verbose] "
        "COMMAND [ARGS]\n\ncommands:\n");
    for (const auto& command : cliCommands())
        text += QStringLiteral("  %1\n").arg(command->usageLine());
    text += QStringLiteral(
        "\nWithout --box the box address is derived from this computer's network address\n"
        "(192.168.90.1 when none fits). --demo runs a simulated box inside the program\n"
        "(personalities: canon, canon-1d, canon-summary, nikon, nikon-d90, nocamera, unnamed).\n"
        "--json prints one JSON object on stdout. Exit status: 0 success, 2 usage, 3 no box\n"
        "reachable, 4 the box answered with an error, 1 anything else.\n"
        "ZUNO_LINK_SILENCE_MS=N ends any request after N ms without a byte from the box\n"
        "(instead of 30 s, or more for releases, transfers and firmware).\n"
        "--help prints this text, --version the program's version.\n");
    return text;
}

CliOptions::ParseResult CliOptions::parse(const QStringList& arguments) {
    CliOptions options;
    bool help = false;
    bool version = false;
    OptionWalker walker;
    // The walker writes straight into these locals, so they hold their values once walk() returns.
    walker.flag(QStringLiteral("--json"), &options.json)
        .flag(QStringLiteral("--verbose"), &options.verbose)
        .flag(QStringLiteral("--help"), &help)
        .ends()
        .flag(QStringLiteral("--version"), &version)
        .ends()
        .stopAtWord()
        .unknown([](const QString& arg) { return QStringLiteral("unknown option %1").arg(arg); });
    options.addOptions(walker);
    // Becomes the index of the command word. For `--json album --type raw` it ends at 1: the
    // command is "album" and its arguments are "--type raw".
    qsizetype i = 0;
    if (const QString error = walker.walk(arguments, 0, &i); !error.isEmpty())
        return {std::nullopt, error, false};
    // Help and version come before the checks for a conflict and a missing command, so `zuno-cli
    // --help` works alone. Their error text stays empty, and the caller has to look at these flags
    // before it takes empty options for a usage error.
    if (help)
        return {std::nullopt, {}, true};
    if (version)
        return {std::nullopt, {}, false, true};
    if (const QString conflict = options.conflict(); !conflict.isEmpty())
        return {std::nullopt, conflict, false};
    if (i >= arguments.size())
        return {std::nullopt, QStringLiteral("no command given"), false};

    options.command = arguments[i++];
    options.args = arguments.mid(i);
    const CliCommand* command = findCliCommand(options.command);
    if (!command)
        return {std::nullopt, QStringLiteral("unknown command %1").arg(options.command), false};
    if (const QString error = command->checkArguments(options.args); !error.isEmpty())
        return {std::nullopt, error, false};
    return {options, {}, false};
}
