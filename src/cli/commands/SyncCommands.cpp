// zuno-cli sync: the window's catch-up for scripts.
#include "base/OptionWalker.h"
#include "capture/CardSync.h"
#include "cli/CliCommand.h"
#include "cli/commands/SessionRun.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Takes pictures from the camera that this computer does not have yet, and prints what was taken.
// The arguments are parsed once to check them and again to run. The run passes through
// SessionRun::around() and identifyCamera() before the catalogue is settled and the target folder
// is set, and only then does a SyncRun start. SyncRun gathers the signals of its CardSync in two
// arrays, prints them as one result at the end and hands the exit code to the done callback.
struct SyncArguments {
    QString output;
    bool all = false;
    SessionOptions session;
    QString error;

    // The walker writes through pointers into parsed, so parsed has to outlive walk(). The session
    // options are checked only when the walk had no complaint, so the first error is the one told.
    // An empty error means the arguments are usable.
    static SyncArguments parse(const QStringList& args) {
        SyncArguments parsed;
        OptionWalker walker;
        walker.value(QStringLiteral("-o"), &parsed.output)
            .flag(QStringLiteral("--all"), &parsed.all);
        parsed.session.addTo(walker);
        parsed.error = walker.walk(args);
        if (parsed.error.isEmpty())
            parsed.error = parsed.session.check();
        return parsed;
    }
};

// Collects what the sync did and prints it once it is over: one line per
// picture taken, then the count.
class SyncRun : public QObject {
public:
    // Both signals are connected here, before start() can be called, so no picture is missed.
    SyncRun(const CliContext& context, CliCommand::Done done)
        : QObject(context.mainThread)
        , m_context(context)
        , m_done(std::move(done))
        , m_sync(ZUNOFileManager::sharedInstance(), ZUNODataManager::sharedInstance(), this) {
        // The last argument has two meanings: the path of the saved file when ok is true, the
        // reason when it is false. The size is read from the file on disk, not from the camera's
        // listing.
        connect(&m_sync, &CardSync::downloaded, this,
                [this](const QString& entry, bool ok, const QString& pathOrReason) {
                    if (ok)
                        m_saved.append(
                            QJsonObject{{QStringLiteral("entry"), entry},
                                        {QStringLiteral("path"), pathOrReason},
                                        {QStringLiteral("bytes"), QFileInfo(pathOrReason).size()}});
                    else
                        m_failed.append(QJsonObject{{QStringLiteral("entry"), entry},
                                                    {QStringLiteral("reason"), pathOrReason}});
                });
        connect(&m_sync, &CardSync::finished, this, &SyncRun::finished);
    }

    void start(bool all) { m_sync.run(all); }

private:
    // An error of the whole sync replaces the report: the per-picture lines are built only when
    // result.error is empty.
    void finished(const CardSync::Result& result) {
        if (!result.error.isEmpty()) {
            end(m_context.output.printLocalError(result.error));
            return;
        }
        QStringList lines;
        // as_const keeps the loop on const iterators, so the array is not detached before it goes
        // into the JSON result below.
        for (const QJsonValue& saved : std::as_const(m_saved)) {
            const QJsonObject object = saved.toObject();
            lines << QStringLiteral("%1  %2  %3 bytes")
                         .arg(CliOutput::shown(object.value(QStringLiteral("entry")).toString()),
                              CliOutput::shown(object.value(QStringLiteral("path")).toString()))
                         .arg(object.value(QStringLiteral("bytes")).toInteger());
        }
        for (const QJsonValue& failed : std::as_const(m_failed)) {
            const QJsonObject object = failed.toObject();
            // Both strings go in through one arg() call, so a "%2" inside an entry name is not
            // mistaken for the place of the reason.
            lines << QStringLiteral("%1  failed: %2")
                         .arg(CliOutput::shown(object.value(QStringLiteral("entry")).toString()),
                              CliOutput::shown(object.value(QStringLiteral("reason")).toString(),
                                               CliOutput::Keep::Line, CliOutput::kErrorTextLimit));
        }
        // The starting point is worth a line only when no picture was tried. The JSON object
        // carries it whenever result.startingPoint is set.
        if (result.startingPoint && m_saved.isEmpty() && m_failed.isEmpty())
            lines << QStringLiteral("starting point recorded: %1")
                         .arg(result.start.isEmpty() ? QStringLiteral("an empty card")
                                                     : CliOutput::shown(result.start));
        // With 3 saved and 1 failed this reads "3 pictures taken, 1 failed (taken again by the
        // next run)".
        lines << (m_failed.isEmpty()
                      ? QStringLiteral("%1 pictures taken").arg(m_saved.size())
                      : QStringLiteral("%1 pictures taken, %2 failed (taken again by the next run)")
                            .arg(m_saved.size())
                            .arg(m_failed.size()));
        // The count covers saved pictures only; a script finds the failures by the length of
        // "failed".
        QJsonObject object{{QStringLiteral("saved"), m_saved},
                           {QStringLiteral("failed"), m_failed},
                           {QStringLiteral("count"), int(m_saved.size())}};
        if (result.startingPoint)
            object.insert(QStringLiteral("start"), result.start);
        m_context.output.printResult(object, lines.join(u'\n'));
        // One failed picture is enough for the Failure exit code, even if others were saved.
        end(m_failed.isEmpty() ? CliOutput::Success : CliOutput::Failure);
    }

    // Runs inside a signal of m_sync, which is a member, so the object may not be deleted on the
    // spot; deleteLater() waits for the event loop. The callback is copied first, so the call does
    // not depend on this object's member.
    void end(int exitCode) {
        const CliCommand::Done done = m_done;
        deleteLater();
        done(exitCode);
    }

    CliContext m_context;
    CliCommand::Done m_done;
    CardSync m_sync;
    QJsonArray m_saved;
    QJsonArray m_failed;
};

class SyncCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("sync"); }
    QString usageLine() const override {
        return QStringLiteral("sync [-o DIR] [--all]\n"
                              "                    take in every picture newer than the last one "
                              "this\n"
                              "                    computer has from the camera, into DIR or the "
                              "download\n"
                              "                    folder; the first run only records where to "
                              "start,\n"
                              "                    unless --all\n") +
               SessionOptions::usage();
    }
    QString checkArguments(const QStringList& args) const override {
        return SyncArguments::parse(args).error;
    }
    void run(const CliContext& context, Done done) override {
        // The error is not looked at again: run() counts on checkArguments() having accepted the
        // same list.
        const SyncArguments parsed = SyncArguments::parse(context.options.args);
        // The inner done is the one handed to the body and hides the outer one, which has been
        // moved away.
        SessionRun::around(parsed.session, parsed.output, context, std::move(done),
                           [context, parsed](Done done) { sync(context, parsed, done); });
    }

private:
    static void sync(const CliContext& context, const SyncArguments& parsed, const Done& done) {
        identifyCamera(
            context,
            [context, done, parsed] {
                ZUNOFileManager& files = ZUNOFileManager::sharedInstance();
                // What a killed run left half-recorded is settled first.
                files.reconcileCatalogue();
                if (!parsed.output.isEmpty()) {
                    // mkpath() also creates missing parents and succeeds when the folder is
                    // already there.
                    if (!QDir().mkpath(parsed.output)) {
                        done(context.output.printLocalError(
                            QStringLiteral("cannot create %1").arg(parsed.output)));
                        return;
                    }
                    // Made absolute so the folder does not depend on the working directory.
                    // Without -o the setting is left as it is. This has to come before the SyncRun
                    // starts, which deletes itself in end().
                    files.setDirImageDownload(QFileInfo(parsed.output).absoluteFilePath());
                }
                (new SyncRun(context, done))->start(parsed.all);
            },
            done);
    }
};

} // namespace

void addSyncCommands(CliCommandList& list) {
    list.push_back(std::make_unique<SyncCommand>());
}
