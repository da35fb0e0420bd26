/*
 * Downloads card files one at a time, either straight into a folder the caller names or through
 * the file manager into its download folder, and builds the messages for the outcome. In both
 * downloads a completion callback advances an index and starts the next transfer, and the shared
 * pointer in that callback keeps the run alive. Names are checked for the whole list before
 * anything is fetched. Both report through one callback taking an exit code, the saved paths and
 * entries that were not saved. The folder download can carry on after a failed file, whereas the
 * file manager one stops.
 */
#include "cli/commands/CardFiles.h"

#include "capture/CaptureThumbnail.h"
#include "storage/CameraMediaTransfer.h"
#include "storage/CardEntry.h"
#include "storage/DownloadPlacement.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

#include <cstdio>
#include <memory>
#include <unistd.h>

AtomicFile::Existing existingFor(bool force) {
    return force ? AtomicFile::Existing::Overwrite : AtomicFile::Existing::Refuse;
}

QString existsMessage(const QString& path) {
    return QStringLiteral("%1 exists (use --force to overwrite)").arg(path);
}

// Wanted is a bare file name and is compared with the last part of the path. For "A.JPG" stored as
// /out/B.JPG the result is "saved /out/B.JPG (A.JPG is taken by another file; saved as
// /out/B.JPG)". Call it once per file, since it may also print.
QString savedLine(const QString& path, const QString& wanted) {
    if (QFileInfo(path).fileName() == wanted)
        return QStringLiteral("saved %1").arg(path);
    const QString note =
        QStringLiteral("%1 is taken by another file; saved as %2").arg(wanted, path);
    // With stderr redirected the note is written as a line of its own as well; on a terminal it
    // appears only in the returned text.
    if (isatty(STDERR_FILENO) != 1)
        std::fprintf(stderr, "note: %s\n", CliOutput::shown(note).toUtf8().constData());
    return QStringLiteral("saved %1 (%2)").arg(path, note);
}

// The hint is added only when the name exists, the one failure that --force changes.
QString writeFailure(const StorageError& error) {
    return error.kind == StorageError::Kind::Exists
               ? error.description + QStringLiteral(" (use --force to overwrite)")
               : error.description;
}

namespace {

// Fetches full files one after the other into a folder.
class CardDownload : public std::enable_shared_from_this<CardDownload> {
public:
    using Finished = CardFilesSaved;

    // Checks every name first: one unsafe entry refuses the whole download.
    static void start(const CliContext& context, const QStringList& entries, const QString& folder,
                      bool force, Finished finished) {
        // Built before the checks so that a refusal can be reported through the run's own
        // callback.
        auto download = std::shared_ptr<CardDownload>(
            new CardDownload(context, folder, force, std::move(finished)));
        for (const QString& entry : entries) {
            // The card file name, under the rule of every local name.
            const auto name = CardEntry::fromBox(entry).localName();
            if (!name.ok()) {
                // Nothing has been fetched yet, so the saved list is empty and the full list of
                // entries is handed back as failed.
                download->m_finished(
                    context.output.printLocalError(
                        QStringLiteral("refusing unsafe file name in entry \"%1\"").arg(entry)),
                    {}, entries);
                return;
            }
            download->m_items.append({entry, *name.value});
        }
        // mkpath() creates missing parents and succeeds when the folder is already there. It comes
        // after the name checks, so a refused list leaves no new folder behind.
        if (!QDir().mkpath(folder)) {
            download->m_finished(
                context.output.printLocalError(QStringLiteral("cannot create %1").arg(folder)), {},
                entries);
            return;
        }
        // With no entries this finishes at once with the success code.
        download->next();
    }

private:
    // Keeps the card entry, used for the transfer and messages, beside the local name that passed
    // the check.
    struct Item {
        QString entry;
        QString name;
    };

    CardDownload(const CliContext& context, const QString& folder, bool force, Finished finished)
        : m_context(context)
        , m_folder(folder)
        , m_force(force)
        , m_finished(std::move(finished)) {}

    // Starts the transfer for the current index or, past the last item, reports the run. Failed
    // files may lie behind it, so the exit code is the stored one and not simply success.
    void next() {
        if (m_index >= m_items.size()) {
            m_finished(m_exitCode, m_saved, m_failed);
            return;
        }
        const Item item = m_items[m_index];
        // Two files of one run never replace each other, --force or not:
        // the later one takes a free name.
        const bool ours = m_namesWritten.contains(item.name);
        CliOutput::printProgress(QStringLiteral("downloading %1").arg(item.entry));
        // Written as it arrives, never held whole; the name is taken only
        // once the whole file is in.
        CameraMediaTransfer::downloadInto(
            item.entry, m_folder, ours ? AtomicFile::Existing::Unique : existingFor(m_force),
            [self = shared_from_this(), item](CameraMediaTransfer::Downloaded downloaded) {
                // The result is moved over to the main thread before the run's index and lists are
                // touched.
                self->m_context.onMain([self, item, downloaded = std::move(downloaded)] {
                    self->received(item, downloaded);
                });
            });
    }

    // Handles the outcome of one transfer. The list of files must not be empty, even for a
    // failure, because the first element carries the error.
    void received(const Item& item, const CameraMediaTransfer::Downloaded& downloaded) {
        const StorageResult<QString>& written = downloaded.files.first();
        if (!written.ok()) {
            const StorageError& error = *written.error;
            // Three cases follow: a local storage error, a link error with its own exit code, and
            // a transfer that failed without a link error, which is reported as no data.
            int exitCode = CliOutput::Failure;
            if (error.kind != StorageError::Kind::TransferFailed)
                exitCode = m_context.output.printLocalError(writeFailure(error));
            else if (error.transfer)
                exitCode = m_context.output.printLinkError(*error.transfer);
            else
                exitCode = m_context.output.printLocalError(
                    QStringLiteral("the box sent no data for %1").arg(item.entry));
            // The first failure's code is kept.
            if (m_exitCode == CliOutput::Success)
                m_exitCode = exitCode;
            m_failed << item.entry;
            // A name that is taken ends the run (nothing was fetched for it);
            // one file the box did not give, or that could not be written,
            // does not cost the others.
            if (error.kind == StorageError::Kind::Exists) {
                // The index stays where it is and no further transfer starts. If A was saved, B
                // exists and C was still waiting, the callback gets A's path as saved and only B
                // as failed.
                m_finished(m_exitCode, m_saved, m_failed);
                return;
            }
            // A failed file advances the index here, a saved one in saved(); each path must do so
            // exactly once, or a file would be repeated or passed over.
            ++m_index;
            next();
            return;
        }
        CliOutput::printProgress(QStringLiteral("%1 (%2 bytes)")
                                     .arg(savedLine(*written.value, item.name))
                                     .arg(downloaded.bytes));
        // Both the wanted and the actual name are recorded. If a second A.JPG ends up as B.JPG, a
        // later card file called B.JPG then also gets a free name instead of overwriting it under
        // --force.
        m_namesWritten.insert(item.name);
        m_namesWritten.insert(QFileInfo(*written.value).fileName());
        // A session names and describes it now it is whole.
        const auto placement = ZUNOFileManager::sharedInstance().downloadPlacement();
        // Without a placement the file keeps the name it was downloaded under.
        if (!placement) {
            saved(*written.value);
            return;
        }
        // The next transfer waits until this has settled. If placing fails, the downloaded path is
        // reported instead and the entry still counts as saved.
        placement->settle(CardEntry::fromBox(item.entry), *written.value,
                          [self = shared_from_this(),
                           path = *written.value](const StorageResult<QString>& placed) {
                              self->saved(placed.value.value_or(path));
                          });
    }

    void saved(const QString& path) {
        m_saved << path;
        ++m_index;
        next();
    }

    CliContext m_context;
    QString m_folder;
    bool m_force;
    Finished m_finished;
    QList<Item> m_items;
    // The item being transferred; it moves on only after that item has been saved or has failed.
    qsizetype m_index = 0;
    QStringList m_saved;
    QStringList m_failed;
    // Stays at success until the first failure, and later failures do not replace it.
    int m_exitCode = CliOutput::Success;
    // File names this run has written, without the folder; a match switches the next write from
    // the --force rule to a free name.
    QSet<QString> m_namesWritten;
};

// Saves full files through the file manager, after their thumbnails when
// asked; stops at the first failure.
class CacheDownload : public std::enable_shared_from_this<CacheDownload> {
public:
    using Finished = CardFilesSaved;

    static void start(const CliContext& context, const QStringList& entries, bool withThumbnails,
                      Finished finished) {
        // The camera is identified before any path is asked for. If that fails, nothing is saved
        // yet and fail() returns the full list of entries.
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

    // Ends the run: every entry without a saved file is one not saved.
    void fail(int exitCode) { m_finished(exitCode, m_saved, m_entries.mid(m_saved.size())); }

    void identified() {
        // What a killed run left half-recorded is settled before this one adds to it.
        files().reconcileCatalogue();
        // Every local name first: one unusable entry refuses the whole lot.
        for (const QString& entry : std::as_const(m_entries)) {
            // The download, original image and thumbnail paths must all be usable, even when no
            // thumbnails were asked for.
            if (!files().downloadPathWithRemotePath(entry).ok() ||
                !files().localOriginalImagePathWithRemotePath(entry).ok() ||
                !files().thumbImagePathWithRemotePath(entry).ok()) {
                fail(m_context.output.printLocalError(

                    QStringLiteral("refusing unsafe file name in entry \"%1\"").arg(entry)));
                return;
            }
        }
        // The two passes are separate: thumbnails for the whole list first, then the files.
        if (m_withThumbnails)
            nextThumbnail();
        else
            nextFile();
    }

    void nextThumbnail() {
        if (m_index >= m_entries.size()) {
            // Both passes share the index. Without this reset nextFile() would find itself at the
            // end and report success with nothing saved.
            m_index = 0;
            nextFile();
            return;
        }
        const QString entry = m_entries[m_index];
        CliOutput::printProgress(QStringLiteral("thumbnail of %1").arg(entry));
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
            // A link error keeps its code and exit code while its text gains the entry's name. A
            // transfer that failed without one uses the plain description, and what remains is a
            // failure to store.
            if (error.transfer)
                fail(m_context.output.printError(
                    ZunoError{error.transfer->code,
                              QStringLiteral("thumbnail of %1: %2").arg(entry, error.description)},
                    CliOutput::exitCodeFor(*error.transfer)));
            else if (error.kind == StorageError::Kind::TransferFailed)
                fail(m_context.output.printLocalError(error.description));
            else
                fail(m_context.output.printLocalError(
                    QStringLiteral("cannot store the thumbnail of %1: %2")
                        .arg(entry, error.description)));
            // No file has been saved during the thumbnail pass, so fail() has reported the whole
            // list as not saved.
            return;
        }
        ++m_index;
        nextThumbnail();
    }

    // Starts the save for the current index. Reaching the end means success with no failed
    // entries, since any failure would have ended the run earlier.
    void nextFile() {
        if (m_index >= m_entries.size()) {
            m_finished(CliOutput::Success, m_saved, {});
            return;
        }
        // Copied for the callback. That callback can run before the save call below returns, so
        // nothing after the call may rely on the index.
        const QString entry = m_entries[m_index];
        CliOutput::printProgress(QStringLiteral("downloading %1").arg(entry));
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
        // What is left here has no link error, so the message names the download folder as the
        // place where saving went wrong.
        if (!saved.ok()) {
            fail(m_context.output.printLocalError(
                QStringLiteral("cannot save %1 into the download folder %2: %3")
                    .arg(entry, files().dirImageDownload(), error->description)));
            return;
        }
        CliOutput::printProgress(
            savedLine(*saved.value, ZUNOFileManager::savePhotoNameWithPath(entry)));
        m_saved << *saved.value;
        // Advanced together with the saved list, one path per entry, which fail() relies on.
        ++m_index;
        nextFile();
    }

    CliContext m_context;
    QStringList m_entries;
    bool m_withThumbnails;
    Finished m_finished;
    qsizetype m_index = 0;
    // Filled in entry order without gaps, so its size marks the first unsaved entry: with five
    // entries and two paths, fail() returns the third to the fifth.
    QStringList m_saved;
};

} // namespace

void saveCardFiles(const CliContext& context, const QStringList& entries, const QString& folder,
                   bool force, CardFilesSaved finished) {
    CardDownload::start(context, entries, folder, force, std::move(finished));
}

void saveToDownloadFolder(const CliContext& context, const QStringList& entries,
                          bool withThumbnails, CardFilesSaved finished) {
    CacheDownload::start(context, entries, withThumbnails, std::move(finished));
}

// Turns a plain done callback into one for the downloads. The saved paths are printed as a result
// only on success; otherwise just the exit code is passed on and the failed entries are ignored.
// The captures are copies because the returned function outlives this call.
CardFilesSaved printSavedThen(const CliContext& context, const CliCommand::Done& done) {
    return [context, done](int exitCode, const QStringList& saved, const QStringList&) {
        if (exitCode == CliOutput::Success)
            printSaved(context.output, saved);
        done(exitCode);
    };
}

// The JSON holds the paths as an array under "saved"; the text form has one path per line and is
// empty for an empty list.
void printSaved(const CliOutput& output, const QStringList& saved) {
    output.printResult(QJsonObject{{QStringLiteral("saved"), QJsonArray::fromStringList(saved)}},
                       saved.join(u'\n'));
}
