// capture, ls, thumb, download, delete, events, battery, burst: the
// shutter and the camera's card.
#include "base/OptionWalker.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "cli/CliCommand.h"
#include "cli/commands/CardEvents.h"
#include "cli/commands/CardFiles.h"
#include "cli/commands/SessionRun.h"
#include "link/commands/CameraBetteryLevelSocketClient.h"
#include "link/commands/DeleteCameraPhotoSocketClient.h"
#include "link/commands/GetCameraBurstNumberClient.h"
#include "link/commands/GetCameraEventSocketClient.h"
#include "link/commands/GetCameraListSocketClient.h"
#include "link/commands/GetCameraPhotoSocketClient.h"
#include "link/commands/SetCameraBurstNumberClient.h"
#include "link/commands/TriggerPhotographSocketClient.h"
#include "link/table/CommandNumbers.h"
#include "storage/AtomicFile.h"

#include <QFileInfo>
#include <QJsonArray>

#include <memory>

namespace {

// The entries with "-o PATH" or "--download [DIR]" and "--force" among them.
// Anything else starting with "-" is an error. "--download" without a folder
// (last, or followed by an option) asks for the application's download
// folder.
struct CardArguments {
    QStringList positional;
    // Filled when the caller's target is "-o", while download is filled when it is "--download". A
    // single parse never sets both.
    QString output;
    QString download;
    // Tells a bare "--download" from no "--download" at all, because download is empty in both
    // cases.
    bool downloadRequested = false;
    bool force = false;
    SessionOptions session; // capture and download only
    QString error;

    // `target` is "-o" or "--download".
    static CardArguments parse(const QStringList& args, const QString& target,
                               bool withSession = false) {
        CardArguments result;
        OptionWalker walker;
        // Commands without a session do not register these options, so typing one there is
        // reported as unknown. The check of session further down then sees only its defaults.
        if (withSession)
            result.session.addTo(walker);
        walker.flag(QStringLiteral("--force"), &result.force)
            .words(&result.positional)
            .unknown(
                [](const QString& arg) { return QStringLiteral("unknown option %1").arg(arg); });
        if (target == u"--download")
            walker.optionalValue(target, [&result](const std::optional<QString>& folder) {
                // "--download pics" sets the flag and stores "pics"; a bare "--download" sets the
                // flag and leaves the folder empty. The empty string returned means the value is
                // accepted.
                result.downloadRequested = true;
                result.download = folder.value_or(QString());
                return QString();
            });
        else
            walker.value(target, &result.output);
        // The options above only registered pointers and references into result; they are filled
        // during this call. It therefore has to come after all registrations and while result is
        // still in place.
        result.error = walker.walk(args);
        // The session options are checked against each other only if the line itself was read
        // without error, so the first fault found is the one reported.
        if (result.error.isEmpty())
            result.error = result.session.check();
        return result;
    }
};

// One entry a line, each shown escaped whole: an entry cannot fake a line.
void printFiles(const CliOutput& output, const QStringList& files) {
    QStringList lines;
    for (const QString& file : files)
        lines << CliOutput::shown(file);
    // The JSON list keeps the entries unescaped, so a script can pass them straight back to
    // commands such as download or delete. An empty list prints an empty array and empty text.
    output.printResult(QJsonObject{{QStringLiteral("files"), QJsonArray::fromStringList(files)}},
                       lines.join(u'\n'));
}

class CaptureCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("capture"); }
    QString usageLine() const override {
        return QStringLiteral(
                   "capture [--download [DIR]] [--force]\n"
                   "                    release the shutter and take the new files in "
                   "as the\n"
                   "                    window does (its RAW filter, thumbnails and "
                   "automatic\n"
                   "                    download); --download saves them into DIR, or "
                   "without\n"
                   "                    DIR into the application's download folder, "
                   "where\n"
                   "                    nothing is replaced (--force: only into DIR)\n") +
               SessionOptions::usage();
    }
    QString checkArguments(const QStringList& args) const override {
        // The target and the session flag have to be the same as in run, or the two would read the
        // same command line differently.
        const CardArguments parsed = CardArguments::parse(args, QStringLiteral("--download"), true);
        if (!parsed.error.isEmpty())
            return parsed.error;
        // Nothing in the download folder is ever replaced.
        if (parsed.force && parsed.download.isEmpty())
            return QStringLiteral("--force goes with --download DIR");
        return expectCount(parsed.positional, 0, 0, name());
    }
    void run(const CliContext& context, Done done) override {
        const CardArguments parsed =
            CardArguments::parse(context.options.args, QStringLiteral("--download"), true);
        // The command's own done goes to the session wrapper, and the body receives another one
        // under the same name. The body has to call the one it is given, so that the wrapper gets
        // to finish its part before the command ends.
        SessionRun::around(parsed.session, parsed.download, context, std::move(done),
                           [context, parsed](Done done) { release(context, parsed, done); });
    }

private:
    // Triggers first, then waits for the files, then handles them in one of three ways chosen by
    // downloadRequested and download. It is static, so the pending callbacks carry all they need
    // and do not depend on the command object.
    static void release(const CliContext& context, const CardArguments& parsed, const Done& done) {
        const long mode = ZUNODefaults::afMode() ? 1 : 0;
        TriggerPhotographSocketClient::sharedClient().takePhotographWithMode(
            mode, [context, done, parsed](std::optional<QString>, OptionalError error) {
                // Completes on the main thread.
                if (error) {
                    // A failed trigger ends the command here, since there are no new files to wait
                    // for.
                    done(context.output.printLinkError(*error));
                    return;
                }
                CliOutput::printProgress(QStringLiteral("waiting for the new files"));
                // Without "--download" the entries are taken in as the application would do it.
                // Both other cases share the wait below and differ only in where the files go.
                if (!parsed.downloadRequested) {
                    waitForNewFiles(context, done, [context, done](const QStringList& entries) {
                        takeInNewFiles(context, entries, done);
                    });
                    return;
                }
                waitForNewFiles(context, done, [context, done, parsed](const QStringList& entries) {
                    if (parsed.download.isEmpty())
                        saveToDownloadFolder(context, entries, true, printSavedThen(context, done));
                    else
                        saveCardFiles(context, entries, parsed.download, parsed.force,
                                      printSavedThen(context, done));
                });
            });
    }
};

class ListCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("ls"); }
    QString usageLine() const override {
        return QStringLiteral("ls                  list the files on the camera's card");
    }
    QString checkArguments(const QStringList& args) const override {
        return expectCount(args, 0, 0, name());
    }
    void run(const CliContext& context, Done done) override {
        // The list is printed from the completion, and printOnMain receives done as well, so
        // nothing here may call done a second time.
        GetCameraListSocketClient::sharedClient().getCameraList(
            printOnMain<QStringList>(context, done, [context](const QStringList& files) {
                printFiles(context.output, files);
            }));
    }
};

class ThumbCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("thumb"); }
    QString usageLine() const override {
        return QStringLiteral("thumb ENTRY -o FILE [--force]  save a card file's thumbnail");
    }
    QString checkArguments(const QStringList& args) const override {
        const CardArguments parsed = CardArguments::parse(args, QStringLiteral("-o"));
        if (!parsed.error.isEmpty())
            return parsed.error;
        // A missing -o and an empty path look the same here, and both are refused.
        if (parsed.output.isEmpty())
            return QStringLiteral("thumb needs -o FILE");
        return expectCount(parsed.positional, 1, 1, name());
    }
    void run(const CliContext& context, Done done) override {
        const CardArguments parsed =
            CardArguments::parse(context.options.args, QStringLiteral("-o"));
        // The file's name follows the rule of every local name; checked
        // before the transfer, so a refused one costs no fetch.
        const QFileInfo target(parsed.output);
        // Called only for its verdict; the path it returns is not used. The output is split into
        // folder and name first: "pics/a.jpg" gives "pics" and "a.jpg", and a bare "a.jpg" gives
        // "." as the folder.
        if (const auto path = AtomicFile::pathIn(target.path(), target.fileName()); !path.ok()) {
            done(context.output.printLocalError(path.error->description));
            return;
        }
        // Saves a transfer whose result could not be stored. It does not replace the check at
        // writing time, because a file of that name can still appear while the thumbnail is on its
        // way.
        if (!parsed.force && AtomicFile::occupied(parsed.output)) {
            done(context.output.printLocalError(existsMessage(parsed.output)));
            return;
        }
        GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(
            GetCameraPhotoSocketClient::kThumbnailCode, parsed.positional[0],
            [context, done, parsed](std::optional<QByteArray> bytes, OptionalError error) {
                // The bytes are moved into the main-thread task, so the image is not copied once
                // more. They must not be used in the outer lambda after this.
                context.onMain([context, done, parsed, bytes = std::move(bytes), error] {
                    if (error) {
                        done(context.output.printLinkError(*error));
                        return;
                    }
                    // A reply without bytes counts as a failure even though the link reported
                    // none; otherwise an empty file would be written and announced as saved.
                    if (!bytes || bytes->isEmpty()) {
                        done(context.output.printLocalError(
                            QStringLiteral("the box sent no thumbnail")));
                        return;
                    }
                    const QFileInfo target(parsed.output);
                    // existingFor hands the --force choice to the write itself, which decides
                    // about a file that has appeared since the first check.
                    const auto written = AtomicFile::write(target.path(), target.fileName(), *bytes,
                                                           existingFor(parsed.force));
                    if (!written.ok()) {
                        done(context.output.printLocalError(writeFailure(*written.error)));
                        return;
                    }
                    // As given, unless the name had to be repaired.
                    const bool asGiven = written.value->endsWith(u'/' + target.fileName());
                    printSaved(context.output, {asGiven ? parsed.output : *written.value});
                    done(CliOutput::Success);
                });
            });
    }
};

class DownloadCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("download"); }
    QString usageLine() const override {
        return QStringLiteral("download ENTRY... [-o DIR [--force]]\n"
                              "                    save full card files into DIR, or without -o "
                              "into the\n"
                              "                    application's download folder through its "
                              "photo cache\n") +
               SessionOptions::usage();
    }
    QString checkArguments(const QStringList& args) const override {
        const CardArguments parsed = CardArguments::parse(args, QStringLiteral("-o"), true);
        if (!parsed.error.isEmpty())
            return parsed.error;
        // Without -o the files go to the application's folder, where forcing a replacement is not
        // offered, so the option is refused instead of being ignored.
        if (parsed.force && parsed.output.isEmpty())
            return QStringLiteral("--force goes with -o DIR");
        if (parsed.positional.isEmpty())
            return QStringLiteral("download needs at least one ENTRY");
        return {};
    }
    void run(const CliContext& context, Done done) override {
        const CardArguments parsed =
            CardArguments::parse(context.options.args, QStringLiteral("-o"), true);
        // The output folder is passed to the session wrapper as well, empty when -o was not given.
        // As in capture, the body ends by calling the done it receives and not the command's own.
        SessionRun::around(parsed.session, parsed.output, context, std::move(done),
                           [context, parsed](Done done) {
                               if (parsed.output.isEmpty())
                                   saveToDownloadFolder(context, parsed.positional, false,
                                                        printSavedThen(context, done));
                               else
                                   saveCardFiles(context, parsed.positional, parsed.output,
                                                 parsed.force, printSavedThen(context, done));
                           });
    }
};

// Deletes entries one after the other; stops at the first failure.
class DeleteCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("delete"); }
    QString usageLine() const override {
        return QStringLiteral("delete ENTRY...     delete files on the camera's card");
    }
    QString checkArguments(const QStringList& args) const override {
        return args.isEmpty() ? QStringLiteral("delete needs at least one ENTRY") : QString();
    }
    void run(const CliContext& context, Done done) override {
        deleteFrom(context, done, context.options.args, 0);
    }

private:
    // Works through the list by index: each call sends one request, and its completion calls again
    // with the next index. For three entries the calls get 0, 1, 2 and then 3, which ends the
    // chain.
    static void deleteFrom(const CliContext& context, const Done& done, const QStringList& entries,
                           qsizetype index) {
        // Reached only when every deletion went through. The result is printed here and nowhere
        // else, so a failure at the third of five entries prints just the link error, although the
        // first two are already gone.
        if (index >= entries.size()) {
            context.output.printResult(
                QJsonObject{{QStringLiteral("deleted"), QJsonArray::fromStringList(entries)}},
                entries.join(u'\n'));
            done(CliOutput::Success);
            return;
        }
        DeleteCameraPhotoSocketClient::sharedClient().deleteCameraPhoto(
            DeleteCameraPhotoSocketClient::kDeleteCode, entries[index],
            [context, done, entries, index](std::optional<QByteArray>, OptionalError error) {
                context.onMain([context, done, entries, index, error] {
                    if (error) {
                        done(context.output.printLinkError(*error));
                        return;
                    }
                    // The next request is sent only after this one was answered without error,
                    // which is what keeps the later files untouched after a failure.
                    deleteFrom(context, done, entries, index + 1);
                });
            });
    }
};

class EventsCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("events"); }
    QString usageLine() const override {
        return QStringLiteral("events              list the card files new since the last fetch");
    }
    QString checkArguments(const QStringList& args) const override {
        return expectCount(args, 0, 0, name());
    }
    void run(const CliContext& context, Done done) override {
        GetCameraEventSocketClient::sharedClient().getCameraEvent(
            [context, done](std::optional<QStringList> entries, OptionalError error) {
                // Cleared before the error is looked at, so the flag is reset after a failed fetch
                // as well as after a good one.
                RunFlags::sharedInstance().setIsPushDownloadImageList(false);
                if (error) {
                    done(context.output.printLinkError(*error));
                    return;
                }
                // A reply without a list is printed as an empty list and still counts as success.
                printFiles(context.output, entries.value_or(QStringList()));
                done(CliOutput::Success);
            });
    }
};

class BatteryCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("battery"); }
    QString usageLine() const override {
        return QStringLiteral("battery             the camera's battery level in percent");
    }
    QString checkArguments(const QStringList& args) const override {
        return expectCount(args, 0, 0, name());
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // The percentage is the model's current() value, given unchanged to JSON and text. A
        // failed query does not reach the lambda, which takes a model and no error.
        CameraBetteryLevelSocketClient::sharedClient().cameraBetteryLevel(
            printOnMain<PropertyModel>(context, done, [context](const PropertyModel& battery) {
                context.output.printResult(
                    QJsonObject{{QStringLiteral("battery"), battery.current()}},
                    QStringLiteral("battery: %1").arg(battery.current()));
            }));
    }
};

class BurstCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("burst"); }
    QString usageLine() const override {
        return QStringLiteral("burst [N]           read, or set then read, the burst count");
    }
    QString checkArguments(const QStringList& args) const override {
        // Allows no argument or one. The test below relies on that, and its check for an empty
        // list comes first so that args[0] is read only when it exists.
        if (QString error = expectCount(args, 0, 1, name()); !error.isEmpty())
            return error;
        return args.isEmpty() || isInteger(args[0])
                   ? QString()
                   : QStringLiteral("%1 is not a number").arg(args[0]);
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        // Without a number the command only reads. Otherwise it sets first and then takes the same
        // reading path, so the output has the same form either way.
        if (context.options.args.isEmpty()) {
            query(context, done);
            return;
        }
        SetCameraBurstNumberClient::sharedClient().setCametaBurstNumber(
            CommandNumber::SetBurstNumber, context.options.args[0].toLong(),
            [context, done](std::optional<QByteArray>, OptionalError error) {
                // Only the error has to be brought to the main thread here. On success query sends
                // a second request, and its printOnMain takes care of the printing, so what is
                // shown was read after the set and is not just the number typed.
                if (error) {
                    context.onMain(
                        [context, done, error] { done(context.output.printLinkError(*error)); });
                    return;
                }
                query(context, done);
            });
    }

private:
    static void query(const CliContext& context, const Done& done) {
        GetCameraBurstNumberClient::sharedClient().getCameraBurstNumber(
            printOnMain<QByteArray>(context, done, [context](const QByteArray&) {
                // A value that was never stored prints as 0, so a 0 here can mean that it is
                // unknown.
                const qint64 current = ZUNODefaults::burstNumber().value_or(0);
                const qint64 bottom = ZUNODefaults::burstBottom().value_or(0);
                const qint64 top = ZUNODefaults::burstTop().value_or(0);
                context.output.printResult(QJsonObject{{QStringLiteral("current"), current},
                                                       {QStringLiteral("bottom"), bottom},
                                                       {QStringLiteral("top"), top}},
                                           QStringLiteral("current: %1\nbottom: %2\ntop: %3")
                                               .arg(current)
                                               .arg(bottom)
                                               .arg(top));
            }));
    }
};

} // namespace

void addCardCommands(CliCommandList& list) {
    list.push_back(std::make_unique<CaptureCommand>());
    list.push_back(std::make_unique<ListCommand>());
    list.push_back(std::make_unique<ThumbCommand>());
    list.push_back(std::make_unique<DownloadCommand>());
    list.push_back(std::make_unique<DeleteCommand>());
    list.push_back(std::make_unique<EventsCommand>());
    list.push_back(std::make_unique<BatteryCommand>());
    list.push_back(std::make_unique<BurstCommand>());
}
