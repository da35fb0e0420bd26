#include "cli/CliCommand.h"

#include "base/StopSignals.h"

QString CliCommand::expectCount(const QStringList& args, int min, int max, const QString& name) {
    if (args.size() >= min && args.size() <= max)
        return {};
    if (min == max)
        return QStringLiteral("%1 takes %2 argument(s)").arg(name).arg(min);
    return QStringLiteral("%1 takes %2 to %3 arguments").arg(name).arg(min).arg(max);
}

bool CliCommand::isInteger(const QString& text) {
    bool ok = false;
    text.toLong(&ok);
    return ok;
}

QString takeOptions(const QStringList& args, qsizetype first, const QStringList& names,
                    const std::function<QString(const QString& name, const QString& value)>& take) {
    for (qsizetype i = first; i < args.size(); i += 2) {
        if (!names.contains(args[i]))
            return QStringLiteral("unknown argument %1").arg(args[i]);
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(args[i]);
        if (QString error = take(args[i], args[i + 1]); !error.isEmpty())
            return error;
    }
    return {};
}

CliCommandList& cliCommands() {
    static CliCommandList list = [] {
        CliCommandList commands;
        addIdentityCommands(commands);
        addCardCommands(commands);
        addSyncCommands(commands);
        addLiveViewCommands(commands);
        addBoxCommands(commands);
        addStorageCommands(commands);
        addAlbumCommands(commands);
        addFirmwareCommands(commands);
        addProgramCommands(commands);
        addBracketCommands(commands);
        addStackCommands(commands);
        addTimedBulbCommands(commands);
        addTimeLapseCommands(commands);
        return commands;
    }();
    return list;
}

CliCommand* findCliCommand(const QString& name) {
    for (const auto& command : cliCommands())
        if (command->name() == name)
            return command.get();
    return nullptr;
}

void CliContext::onInterrupt(std::function<void()> stop) const {
    StopSignals::instance().setHandler(std::move(stop));
}
