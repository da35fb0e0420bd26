#include "CliOptions.h"

namespace {

struct CommandSpec {
    const char* name;
    int minArgs;
    int maxArgs;
};

constexpr CommandSpec kCommands[] = {
    {"detect", 0, 0}, {"summary", 0, 0}, {"mode", 0, 0}, {"get", 1, 1}, {"set", 2, 2},
};

bool isNumber(const QString& text) {
    bool ok = false;
    text.toLong(&ok);
    return ok;
}

} // namespace

QString CliOptions::usage() {
    return QStringLiteral(
        "usage: zuno-cli [--box HOST[:PORT]] [--demo[=PERSONALITY]] [--json] [--verbose] "
        "COMMAND [ARGS]\n"
        "\n"
        "commands:\n"
        "  detect              identify the camera behind the box\n"
        "  summary             print the box's camera summary\n"
        "  mode                shooting program, shutter speed and drive mode\n"
        "  get NUMBER          read a property by command number (4003 shutter speed, ...)\n"
        "  set NUMBER INDEX    set a property to the choice with the camera's INDEX\n"
        "\n"
        "Without --box the box address is derived from this computer's network address\n"
        "(192.168.90.1 when none fits). --demo runs a simulated box inside the program\n"
        "(personalities: canon, canon-1d, nikon, nikon-d90, nocamera, unnamed).\n");
}

CliOptions::ParseResult CliOptions::parse(const QStringList& arguments) {
    CliOptions options;
    qsizetype i = 0;
    for (; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (!arg.startsWith(QLatin1String("--")))
            break;
        if (arg == QLatin1String("--json")) {
            options.json = true;
        } else if (arg == QLatin1String("--verbose")) {
            options.verbose = true;
        } else if (arg == QLatin1String("--help")) {
            return {std::nullopt, {}, true};
        } else if (arg == QLatin1String("--demo")) {
            options.demoPersonality = QString();
        } else if (arg.startsWith(QLatin1String("--demo="))) {
            options.demoPersonality = arg.mid(7);
        } else if (arg == QLatin1String("--box")) {
            if (i + 1 >= arguments.size())
                return {std::nullopt, QStringLiteral("--box needs an address"), false};
            options.box = arguments[++i];
        } else if (arg.startsWith(QLatin1String("--box="))) {
            options.box = arg.mid(6);
        } else {
            return {std::nullopt, QStringLiteral("unknown option %1").arg(arg), false};
        }
    }
    if (options.box && options.demoPersonality)
        return {std::nullopt, QStringLiteral("--box and --demo exclude each other"), false};
    if (i >= arguments.size())
        return {std::nullopt, QStringLiteral("no command given"), false};

    options.command = arguments[i++];
    options.args = arguments.mid(i);
    for (const CommandSpec& spec : kCommands) {
        if (options.command != QLatin1String(spec.name))
            continue;
        if (options.args.size() < spec.minArgs || options.args.size() > spec.maxArgs)
            return {
                std::nullopt,
                QStringLiteral("%1 takes %2 argument(s)").arg(options.command).arg(spec.minArgs),
                false};
        for (const QString& value : std::as_const(options.args)) {
            if (!isNumber(value))
                return {std::nullopt, QStringLiteral("%1 is not a number").arg(value), false};
        }
        return {options, {}, false};
    }
    return {std::nullopt, QStringLiteral("unknown command %1").arg(options.command), false};
}
