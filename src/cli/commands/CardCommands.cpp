// capture, ls, thumb, download, delete, events, battery, burst: the
// shutter and the camera's card.
#include "base/OptionWalker.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/CaptureIntake.h"
#include "capture/CaptureThumbnail.h"
#include "cli/CliCommand.h"
#include "cli/commands/CardFiles.h"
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
#include "storage/CameraMediaTransfer.h"
#include "storage/CardEntry.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kEventPollMs = 250;
constexpr int kEventWaitMs = 60000;

int localError(const CliContext& context, const QString& message) {
    return context.output.printLocalError(message);
}

// Progress lines name the box's entries: shown escaped.
void progress(const QString& text) {
    CliOutput::printProgress(text);
}

// The entries with "-o PATH" or "--download [DIR]" and "--force" among them.
// Anything else starting with "-" is an error. "--download" without a folder
// (last, or followed by an option) asks for the application's download
// folder.
struct CardArguments {
    QStringList positional;
    QString output;
    QString download;
    bool downloadRequested = false;
    bool force = false;
    QString error;

    // `target` is "-o" or "--download".
    static CardArguments parse(const QStringList& args, const QString& target) {
        CardArguments result;
        OptionWalker walker;
        walker.flag(QStringLiteral("--force"), &result.force)
            .words(&result.positional)
            .unknown(
                [](const QString& arg) { return QStringLiteral("unknown option %1").arg(arg); });
        if (target == u"--download")
            walker.optionalValue(target, [&result](const std::optional<QString>& folder) {
                result.downloadRequested = true;
                result.download = folder.value_or(QString());
                return QString();
            });
        else
            walker.value(target, &result.output);
        result.error = walker.walk(args);
        return result;
    }
};

// Files named on the command line are written like every other local file
// (AtomicFile): without --force nothing with the name is replaced, a link
// that points nowhere included; with it the name itself is replaced, never
// what a link there points at.
AtomicFile::Existing existingFor(bool force) {
    return force ? AtomicFile::Existing::Overwrite : AtomicFile::Existing::Refuse;
}

QString existsMessage(const QString& path) {
    return QStringLiteral("%1 exists (use --force to overwrite)").arg(path);
}

// The progress line of a saved file. One that had to take another name than
// `wanted` (nothing is replaced) says so on stderr even without a terminal,
// so a script's log shows it beside the path in the result.
QString savedLine(const QString& path, const QString& wanted) {
    if (QFileInfo(path).fileName() == wanted)
        return QStringLiteral("saved %1").arg(path);
    const QString note =
        QStringLiteral("%1 is taken by another file; saved as %2").arg(wanted, path);
    if (isatty(STDERR_FILENO) != 1)
        std::fprintf(stderr, "note: %s\n", CliOutput::shown(note).toUtf8().constData());
    return QStringLiteral("saved %1 (%2)").arg(path, note);
}

QString writeFailure(const StorageError& error) {
    return error.kind == StorageError::Kind::Exists
               ? error.description + QStringLiteral(" (use --force to overwrite)")
               : error.description;
}

// Fetches full files one after the other into a folder.
class CardDownload : public std::enable_shared_from_this<CardDownload> {
public:
    // The exit code of the first file that failed (each failure printed as
    // it happens), the paths saved and the entries that failed.
    using Finished =
        std::function<void(int exitCode, const QStringList& saved, const QStringList& failed)>;

    // Checks every name first: one unsafe entry refuses the whole download.
    static void start(const CliContext& context, const QStringList& entries, const QString& folder,
                      bool force, Finished finished) {
        auto download = std::shared_ptr<CardDownload>(
            new CardDownload(context, folder, force, std::move(finished)));
        for (const QString& entry : entries) {
            // The card file name, under the rule of every local name.
            const auto name = CardEntry::fromBox(entry).localName();
            if (!name.ok()) {
                download->m_finished(
                    localError(
                        context,
                        QStringLiteral("refusing unsafe file name in entry \"%1\"").arg(entry)),
                    {}, entries);
                return;
            }
            download->m_items.append({entry, *name.value});
        }
        if (!QDir().mkpath(folder)) {
            download->m_finished(
                localError(context, QStringLiteral("cannot create %1").arg(folder)), {}, entries);
            return;
        }
        download->next();
    }

private:
    struct Item {
        QString entry;
        QString name;
    };

    CardDownload(const CliContext& context, const QString& folder, bool force, Finished finished)
        : m_context(context)
        , m_folder(folder)
        , m_force(force)
        , m_finished(std::move(finished)) {}

    void next() {
        if (m_index >= m_items.size()) {
            m_finished(m_exitCode, m_saved, m_failed);
            return;
        }
        const Item item = m_items[m_index];
        // Two files of one run never replace each other, --force or not:
        // the later one takes a free name.
        const bool ours = m_namesWritten.contains(item.name);
        progress(QStringLiteral("downloading %1").arg(item.entry));
        // Written as it arrives, never held whole; the name is taken only
        // once the whole file is in.
        CameraMediaTransfer::downloadInto(
            item.entry, m_folder, ours ? AtomicFile::Existing::Unique : existingFor(m_force),
            [self = shared_from_this(), item](CameraMediaTransfer::Downloaded downloaded) {
                self->m_context.onMain([self, item, downloaded = std::move(downloaded)] {
                    self->received(item, downloaded);
                });
            });
    }

    void received(const Item& item, const CameraMediaTransfer::Downloaded& downloaded) {
        const StorageResult<QString>& written = downloaded.files.first();
        if (!written.ok()) {
            const StorageError& error = *written.error;
            int exitCode = CliOutput::Failure;
            if (error.kind != StorageError::Kind::TransferFailed)
                exitCode = localError(m_context, writeFailure(error));
            else if (error.transfer)
                exitCode = m_context.output.printLinkError(*error.transfer);
            else
                exitCode = localError(
                    m_context, QStringLiteral("the box sent no data for %1").arg(item.entry));
            // The first failure's code is kept.
            if (m_exitCode == CliOutput::Success)
                m_exitCode = exitCode;
            m_failed << item.entry;
            // A name that is taken ends the run (nothing was fetched for it);
            // one file the box did not give, or that could not be written,
            // does not cost the others.
            if (error.kind == StorageError::Kind::Exists) {
                m_finished(m_exitCode, m_saved, m_failed);
                return;
            }
            ++m_index;
            next();
            return;
        }
        progress(QStringLiteral("%1 (%2 bytes)")
                     .arg(savedLine(*written.value, item.name))
                     .arg(downloaded.bytes));
        m_namesWritten.insert(item.name);
        m_namesWritten.insert(QFileInfo(*written.value).fileName());
        m_saved << *written.value;
        ++m_index;
        next();
    }

    CliContext m_context;
    QString m_folder;
    bool m_force;
    Finished m_finished;
    QList<Item> m_items;
    qsizetype m_index = 0;
    QStringList m_saved;
    QStringList m_failed;
    int m_exitCode = CliOutput::Success;
    QSet<QString> m_namesWritten;
};

void printSaved(const CliOutput& output, const QStringList& saved) {
    output.printResult(QJsonObject{{QStringLiteral("saved"), QJsonArray::fromStringList(saved)}},
                       saved.join(u'\n'));
}

// Saves full files as the application does, through its file manager: the
// photo cache first (a file already there is not fetched again), then the
// download folder, recorded in the catalogue. With thumbnails, each file is
// first taken in as a new capture: thumbnail (1012) into the capture cache
// and a capture record. The cache folders belong to the camera model, so the
// camera is identified before the first folder is used.
class CacheDownload : public std::enable_shared_from_this<CacheDownload> {
public:
    using Finished = std::function<void(int exitCode, const QStringList& saved)>;

    static void start(const CliContext& context, const QStringList& entries, bool withThumbnails,
                      Finished finished) {
        auto download = std::shared_ptr<CacheDownload>(
            new CacheDownload(context, entries, withThumbnails, std::move(finished)));
        identifyCamera(
            context, [download] { download->identified(); },
            [download](int exitCode) { download->fail(exitCode); });
    }

private:
    CacheDownload(const CliContext& context, const QStringList& entries, bool withThumbnails,
                  Finished finished)
        : m_context(context)
        , m_entries(entries)
        , m_withThumbnails(withThumbnails)
        , m_finished(std::move(finished)) {}

    ZUNOFileManager& files() const { return ZUNOFileManager::sharedInstance(); }

    void fail(int exitCode) { m_finished(exitCode, m_saved); }

    void identified() {
        // What a killed run left half-recorded is settled before this one adds to it.
        files().reconcileCatalogue();
        // Every local name first: one unusable entry refuses the whole lot.
        for (const QString& entry : std::as_const(m_entries)) {
            if (!files().downloadPathWithRemotePath(entry).ok() ||
                !files().localOriginalImagePathWithRemotePath(entry).ok() ||
                !files().thumbImagePathWithRemotePath(entry).ok()) {
                fail(localError(
                    m_context,
                    QStringLiteral("refusing unsafe file name in entry \"%1\"").arg(entry)));
                return;
            }
        }
        if (m_withThumbnails)
            nextThumbnail();
        else
            nextFile();
    }

    void nextThumbnail() {
        if (m_index >= m_entries.size()) {
            m_index = 0;
            nextFile();
            return;
        }
        const QString entry = m_entries[m_index];
        progress(QStringLiteral("thumbnail of %1").arg(entry));
        // The intake's own step, without its filters and attempts: a file
        // whose thumbnail does not come fails the run.
        CaptureThumbnail(files()).fetch(
            entry, m_context.toMain,
            [self = shared_from_this(), entry](const StorageResult<QString>& stored) {
                self->thumbnailStored(entry, stored);
            });
    }

    void thumbnailStored(const QString& entry, const StorageResult<QString>& stored) {
        if (!stored.ok()) {
            const StorageError& error = *stored.error;
            if (error.transfer)
                fail(m_context.output.printError(
                    ZunoError{error.transfer->code,
                              QStringLiteral("thumbnail of %1: %2").arg(entry, error.description)},
                    CliOutput::exitCodeFor(*error.transfer)));
            else if (error.kind == StorageError::Kind::TransferFailed)
                fail(localError(m_context, error.description));
            else
                fail(localError(m_context, QStringLiteral("cannot store the thumbnail of %1: %2")
                                               .arg(entry, error.description)));
            return;
        }
        ++m_index;
        nextThumbnail();
    }

    void nextFile() {
        if (m_index >= m_entries.size()) {
            m_finished(CliOutput::Success, m_saved);
            return;
        }
        const QString entry = m_entries[m_index];
        progress(QStringLiteral("downloading %1").arg(entry));
        // Completes on the catalogue's (main) thread, or at once from the
        // photo cache.
        files().saveMediaToMacWithRemotePath(
            entry, [self = shared_from_this(), entry](const StorageResult<QString>& saved) {
                self->fileSaved(entry, saved);
            });
    }

    void fileSaved(const QString& entry, const StorageResult<QString>& saved) {
        const OptionalStorageError& error = saved.error;
        // The box's failure keeps its code (and exit code); a local one is 1.
        if (error && error->transfer) {
            fail(m_context.output.printError(
                ZunoError{error->transfer->code,
                          QStringLiteral("cannot save %1: %2").arg(entry, error->description)},
                CliOutput::exitCodeFor(*error->transfer)));
            return;
        }
        if (!saved.ok()) {
            fail(localError(m_context,
                            QStringLiteral("cannot save %1 into the download folder %2: %3")
                                .arg(entry, files().dirImageDownload(), error->description)));
            return;
        }
        progress(savedLine(*saved.value, ZUNOFileManager::savePhotoNameWithPath(entry)));
        m_saved << *saved.value;
        ++m_index;
        nextFile();
    }

    CliContext m_context;
    QStringList m_entries;
    bool m_withThumbnails;
    Finished m_finished;
    qsizetype m_index = 0;
    QStringList m_saved;
};

// The end of both kinds of download: the saved paths, or the exit code.
// (Both downloads take it: the failed entries, when given, were each printed.)
auto printSavedThen(const CliContext& context, const CliCommand::Done& done) {
    return [context, done](int exitCode, const QStringList& saved, const QStringList& = {}) {
        if (exitCode == CliOutput::Success)
            printSaved(context.output, saved);
        done(exitCode);
    };
}

// One entry a line, each shown escaped whole: an entry cannot fake a line.
void printFiles(const CliOutput& output, const QStringList& files) {
    QStringList lines;
    for (const QString& file : files)
        lines << CliOutput::shown(file);
    output.printResult(QJsonObject{{QStringLiteral("files"), QJsonArray::fromStringList(files)}},
                       lines.join(u'\n'));
}

// Polls the event list until new files are reported or the wait runs out.
class EventWait : public std::enable_shared_from_this<EventWait> {
public:
    using Found = std::function<void(const QStringList& entries)>;

    static void start(const CliContext& context, CliCommand::Done done, Found found) {
        auto wait =
            std::shared_ptr<EventWait>(new EventWait(context, std::move(done), std::move(found)));
        wait->m_clock.start();
        wait->poll();
    }

private:
    EventWait(const CliContext& context, CliCommand::Done done, Found found)
        : m_context(context)
        , m_done(std::move(done))
        , m_found(std::move(found)) {}

    void poll() {
        GetCameraEventSocketClient::sharedClient().getCameraEvent(
            [self = shared_from_this()](std::optional<QStringList> entries, OptionalError error) {
                // Completes on the main thread.
                RunFlags::sharedInstance().setIsPushDownloadImageList(false);
                if (error) {
                    self->m_done(self->m_context.output.printLinkError(*error));
                    return;
                }
                if (entries && !entries->isEmpty()) {
                    self->m_found(*entries);
                    return;
                }
                if (self->m_clock.elapsed() >= kEventWaitMs) {
                    self->m_done(localError(self->m_context,
                                            QStringLiteral("no new file on the card within %1 s")
                                                .arg(kEventWaitMs / 1000)));
                    return;
                }
                QTimer::singleShot(kEventPollMs, self->m_context.mainThread,
                                   [self] { self->poll(); });
            });
    }

    CliContext m_context;
    CliCommand::Done m_done;
    Found m_found;
    QElapsedTimer m_clock;
};

// Takes the new files in as the window does, through the capture intake and
// with its settings (read from the CLI's preference store): the RAW filter,
// the ring of recent names, thumbnails into the capture cache and catalogue
// and, when automatic download is on, the full files into the download
// folder.
class IntakeRun : public std::enable_shared_from_this<IntakeRun> {
public:
    static void start(const CliContext& context, const QStringList& entries,
                      CliCommand::Done done) {
        auto run = std::shared_ptr<IntakeRun>(new IntakeRun(context, entries, std::move(done)));
        // The cache folders belong to the camera model.
        identifyCamera(
            context, [run] { run->identified(); }, run->m_done);
    }

private:
    IntakeRun(const CliContext& context, const QStringList& entries, CliCommand::Done done)
        : m_context(context)
        , m_entries(entries)
        , m_done(std::move(done)) {}

    void identified() {
        ZUNOFileManager::sharedInstance().reconcileCatalogue();
        // Owned by this run; deleted once it has finished.
        auto* intake = new CaptureIntake(ZUNOFileManager::sharedInstance());
        auto self = shared_from_this();
        QObject::connect(intake, &CaptureIntake::thumbnailStored, intake,
                         [self](const QString& entry) {
                             progress(QStringLiteral("thumbnail of %1").arg(entry));
                             self->m_thumbnails << entry;
                         });
        QObject::connect(intake, &CaptureIntake::thumbnailFailed, intake,
                         [self](const QString& entry) { self->m_failed << entry; });
        QObject::connect(
            intake, &CaptureIntake::fullFileSaved, intake,
            [self](const QString& entry, bool ok, const QString& path) {
                if (ok) {
                    progress(savedLine(path, ZUNOFileManager::savePhotoNameWithPath(entry)));
                    self->m_saved << path;
                } else {
                    self->m_failed << entry;
                }
            });
        QObject::connect(intake, &CaptureIntake::finished, intake,
                         [self, intake](const QStringList& taken) {
                             intake->deleteLater();
                             self->finished(taken, intake->ignoreList());
                         });
        intake->take(m_entries);
    }

    void finished(const QStringList& taken, const QStringList& duplicates) {
        // A file that could not be taken in fails the run, as any download
        // does; what was recorded stays recorded.
        m_failed.removeDuplicates();
        if (!m_failed.isEmpty()) {
            m_done(localError(m_context,
                              QStringLiteral("could not take in %1").arg(m_failed.join(u' '))));
            return;
        }
        QStringList filtered;
        for (const QString& entry : std::as_const(m_entries))
            if (!taken.contains(entry) && !duplicates.contains(entry))
                filtered << entry;
        QStringList lines{QStringLiteral("captured")};
        const auto add = [&lines](const QString& label, const QStringList& entries) {
            for (const QString& entry : entries)
                lines << QStringLiteral("%1: %2").arg(label, CliOutput::shown(entry));
        };
        add(QStringLiteral("thumbnail"), m_thumbnails);
        add(QStringLiteral("saved"), m_saved);
        add(QStringLiteral("duplicate"), duplicates);
        add(QStringLiteral("skipped"), filtered);
        m_context.output.printResult(
            QJsonObject{{QStringLiteral("captured"), true},
                        {QStringLiteral("taken"), QJsonArray::fromStringList(taken)},
                        {QStringLiteral("thumbnails"), QJsonArray::fromStringList(m_thumbnails)},
                        {QStringLiteral("saved"), QJsonArray::fromStringList(m_saved)},
                        {QStringLiteral("duplicates"), QJsonArray::fromStringList(duplicates)},
                        {QStringLiteral("skipped"), QJsonArray::fromStringList(filtered)}},
            lines.join(u'\n'));
        m_done(CliOutput::Success);
    }

    CliContext m_context;
    QStringList m_entries;
    CliCommand::Done m_done;
    QStringList m_thumbnails;
    QStringList m_saved;
    QStringList m_failed;
};

class CaptureCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("capture"); }
    QString usageLine() const override {
        return QStringLiteral("capture [--download [DIR]] [--force]\n"
                              "                    release the shutter and take the new files in "
                              "as the\n"
                              "                    window does (its RAW filter, thumbnails and "
                              "automatic\n"
                              "                    download); --download saves them into DIR, or "
                              "without\n"
                              "                    DIR into the application's download folder, "
                              "where\n"
                              "                    nothing is replaced (--force: only into DIR)");
    }
    QString checkArguments(const QStringList& args) const override {
        const CardArguments parsed = CardArguments::parse(args, QStringLiteral("--download"));
        if (!parsed.error.isEmpty())
            return parsed.error;
        // Nothing in the download folder is ever replaced.
        if (parsed.force && parsed.download.isEmpty())
            return QStringLiteral("--force goes with --download DIR");
        return expectCount(parsed.positional, 0, 0, name());
    }
    void run(const CliContext& context, Done done) override {
        const CardArguments parsed =
            CardArguments::parse(context.options.args, QStringLiteral("--download"));
        const long mode = ZUNODefaults::afMode() ? 1 : 0;
        TriggerPhotographSocketClient::sharedClient().takePhotographWithMode(
            mode, [context, done, parsed](std::optional<QString>, OptionalError error) {
                // Completes on the main thread.
                if (error) {
                    done(context.output.printLinkError(*error));
                    return;
                }
                progress(QStringLiteral("waiting for the new files"));
                if (!parsed.downloadRequested) {
                    EventWait::start(context, done, [context, done](const QStringList& entries) {
                        IntakeRun::start(context, entries, done);
                    });
                    return;
                }
                EventWait::start(
                    context, done, [context, done, parsed](const QStringList& entries) {
                        if (parsed.download.isEmpty())
                            CacheDownload::start(context, entries, true,
                                                 printSavedThen(context, done));
                        else
                            CardDownload::start(context, entries, parsed.download, parsed.force,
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
        if (const auto path = AtomicFile::pathIn(target.path(), target.fileName()); !path.ok()) {
            done(localError(context, path.error->description));
            return;
        }
        if (!parsed.force && AtomicFile::occupied(parsed.output)) {
            done(localError(context, existsMessage(parsed.output)));
            return;
        }
        GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(
            GetCameraPhotoSocketClient::kThumbnailCode, parsed.positional[0],
            [context, done, parsed](std::optional<QByteArray> bytes, OptionalError error) {
                context.onMain([context, done, parsed, bytes = std::move(bytes), error] {
                    if (error) {
                        done(context.output.printLinkError(*error));
                        return;
                    }
                    if (!bytes || bytes->isEmpty()) {
                        done(localError(context, QStringLiteral("the box sent no thumbnail")));
                        return;
                    }
                    const QFileInfo target(parsed.output);
                    const auto written = AtomicFile::write(target.path(), target.fileName(), *bytes,
                                                           existingFor(parsed.force));
                    if (!written.ok()) {
                        done(localError(context, writeFailure(*written.error)));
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
                              "photo cache");
    }
    QString checkArguments(const QStringList& args) const override {
        const CardArguments parsed = CardArguments::parse(args, QStringLiteral("-o"));
        if (!parsed.error.isEmpty())
            return parsed.error;
        if (parsed.force && parsed.output.isEmpty())
            return QStringLiteral("--force goes with -o DIR");
        if (parsed.positional.isEmpty())
            return QStringLiteral("download needs at least one ENTRY");
        return {};
    }
    void run(const CliContext& context, Done done) override {
        const CardArguments parsed =
            CardArguments::parse(context.options.args, QStringLiteral("-o"));
        if (parsed.output.isEmpty())
            CacheDownload::start(context, parsed.positional, false, printSavedThen(context, done));
        else
            CardDownload::start(context, parsed.positional, parsed.output, parsed.force,
                                printSavedThen(context, done));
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
    static void deleteFrom(const CliContext& context, const Done& done, const QStringList& entries,
                           qsizetype index) {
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
                RunFlags::sharedInstance().setIsPushDownloadImageList(false);
                if (error) {
                    done(context.output.printLinkError(*error));
                    return;
                }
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
        if (QString error = expectCount(args, 0, 1, name()); !error.isEmpty())
            return error;
        return args.isEmpty() || isInteger(args[0])
                   ? QString()
                   : QStringLiteral("%1 is not a number").arg(args[0]);
    }
    bool needsCamera() const override { return true; }
    void run(const CliContext& context, Done done) override {
        if (context.options.args.isEmpty()) {
            query(context, done);
            return;
        }
        SetCameraBurstNumberClient::sharedClient().setCametaBurstNumber(
            CommandNumber::SetBurstNumber, context.options.args[0].toLong(),
            [context, done](std::optional<QByteArray>, OptionalError error) {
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

void saveCardFiles(const CliContext& context, const QStringList& entries, const QString& folder,
                   bool force, CardFilesSaved finished) {
    CardDownload::start(context, entries, folder, force, std::move(finished));
}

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
