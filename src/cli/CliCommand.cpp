/*
 * Holds the single table of commands and the helpers they share. The table is built when first
 * asked for, and the parser, the usage text and the runner all read it, so they agree on names and
 * order. Camera identification also starts here, and its outcome is brought back to the main
 * thread before a command goes on.
 */
#include "cli/CliCommand.h"

#include "base/StopSignals.h"
#include "core/CameraIdentifier.h"

QString CliCommand::expectCount(const QStringList& args, int min, int max, const QString& name) {
    if (args.size() >= min && args.size() <= max)
        return {};
    if (min == max)
        return QStringLiteral("%1 takes %2 argument(s)").arg(name).arg(min);
    return QStringLiteral("%1 takes %2 to %3 arguments").arg(name).arg(min).arg(max);
}

// Accepts a base 10 number that fits a long: "-5" passes, while "", "12a" and a number too large
// do not. A narrower range is for the caller to check.
bool CliCommand::isInteger(const QString& text) {
    bool ok = false;
    text.toLong(&ok);
    return ok;
}

void identifyCamera(const CliContext& context, std::function<void()> ready,
                    CliCommand::Done failed) {
    CameraIdentifier::identify(0, [context, ready = std::move(ready), failed = std::move(failed)](
                                      const CameraIdentifier::Result& result) {
        // The step runs after this callback has returned, so it takes a copy of `result`, which is
        // only a reference here.
        context.onMain([context, ready, failed, result] {
            if (result.error)
                failed(context.output.printLinkError(*result.error));
            else if (result.status != CameraIdentifier::CameraReady)
                failed(context.output.printLocalError(
                    QStringLiteral("No Canon or Nikon camera identified behind the box")));
            else
                ready();
        });
    });
}

CliCommandList& cliCommands() {
    // Kept until the program ends, so a pointer from findCliCommand stays valid as long as its
    // entry stays in the list.
    static CliCommandList list = [] {
        CliCommandList commands;
        addIdentityCommands(commands);
        addCardCommands(commands);
        addSyncCommands(commands);
        addLiveViewCommands(commands);
        addBoxCommands(commands);
        addStorageCommands(commands);
        addSessionCommands(commands);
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
