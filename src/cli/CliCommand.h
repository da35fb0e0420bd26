#pragma once

#include "base/ThreadHop.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What a running command may use: the options, the output, and a way back to
// the main thread (completions arrive on the link thread).
struct CliContext {
    const CliOptions& options;
    const CliOutput& output;
    QObject* mainThread; // lives on the main thread
    ThreadHop toMain;    // to mainThread's thread, guarded by it
    // Runs `step` on the main thread, later; dropped once mainThread is gone.
    void onMain(std::function<void()> step) const { toMain.post(std::move(step)); }
    // `stop` runs on the main thread at Ctrl+C (or SIGTERM, SIGHUP, SIGQUIT)
    // instead of the process ending; an empty function gives the signal back
    // its default (the process ends with status 128 + the signal).
    void onInterrupt(std::function<void()> stop) const;
};

// One zuno-cli command.
class CliCommand {
public:
    using Done = std::function<void(int exitCode)>;

    virtual ~CliCommand() = default;

    virtual QString name() const = 0;
    // "NAME ARGS   what it does", one line of the usage text.
    virtual QString usageLine() const = 0;
    // An empty text when the arguments fit, else what is wrong with them.
    // Options are read with an OptionWalker (base/OptionWalker.h), the same
    // table in checkArguments and run.
    virtual QString checkArguments(const QStringList& args) const = 0;
    // Commands that use the brand table identify the camera first.
    virtual bool needsCamera() const { return false; }
    // Runs the command; `done` is called once, on the main thread.
    virtual void run(const CliContext& context, Done done) = 0;

protected:
    // Helpers for argument checks.
    static QString expectCount(const QStringList& args, int min, int max, const QString& name);
    static bool isInteger(const QString& text);
};

// The usual end of a command's exchange: back on the main thread, print the
// link error or hand the result (a default one when the reply had none) to
// `print`, then report the exit code.
template <class T>
std::function<void(std::optional<T>, OptionalError)>
printOnMain(const CliContext& context, CliCommand::Done done, std::function<void(const T&)> print) {
    return [context, done, print](std::optional<T> result, OptionalError error) {
        context.onMain([context, done, print, result = std::move(result), error] {
            if (error) {
                done(context.output.printLinkError(*error));
                return;
            }
            print(result.value_or(T{}));
            done(CliOutput::Success);
        });
    };
}

// Identifies the camera behind the box, as commands that use the brand table
// or the camera model's cache folders must first. `ready` runs on the main
// thread once a camera is identified; otherwise what went wrong is printed
// and its exit code handed to `failed`.
void identifyCamera(const CliContext& context, std::function<void()> ready,
                    CliCommand::Done failed);

using CliCommandList = std::vector<std::unique_ptr<CliCommand>>;

// Every command, in the order the usage text lists them.
CliCommandList& cliCommands();
CliCommand* findCliCommand(const QString& name);

// Each group of commands adds its own (src/cli/commands/).
void addIdentityCommands(CliCommandList& list);
void addCardCommands(CliCommandList& list);
void addSyncCommands(CliCommandList& list);
void addLiveViewCommands(CliCommandList& list);
void addBoxCommands(CliCommandList& list);
void addStorageCommands(CliCommandList& list);
// session: the tethered sessions the window and the downloading commands share.
void addSessionCommands(CliCommandList& list);
void addAlbumCommands(CliCommandList& list);
void addFirmwareCommands(CliCommandList& list);
void addProgramCommands(CliCommandList& list);
// The shooting programs, each in its own file.
void addBracketCommands(CliCommandList& list);
void addStackCommands(CliCommandList& list);
void addTimedBulbCommands(CliCommandList& list);
void addTimeLapseCommands(CliCommandList& list);
