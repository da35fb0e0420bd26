/*
 * Keeps the remote's picture files and their catalogue records in step: it derives local names and
 * folders from card entries, stores thumbnails and originals, fetches originals from the camera,
 * and measures, empties and repairs the caches. An asynchronous call settles folders and names on
 * the caller's thread, does its disk work on the worker and comes back through back() to the
 * catalogue's thread, where records are written and completions run. A file is put in place before
 * its record, so an interruption can leave a file without a record; reconcileCatalogue later
 * removes or adopts such files and drops records whose file is gone.
 */
#include "storage/ZUNOFileManager.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "link/runner/ReplyLimit.h"
#include "storage/AtomicFile.h"
#include "storage/CameraMediaTransfer.h"
#include "storage/DownloadPlacement.h"
#include "storage/SafeFileName.h"
#include "storage/TemporaryFiles.h"
#include "storage/ZUNODataManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QtDebug>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Debug lines only on request (QT_LOGGING_RULES="zuno.storage.debug=true").
Q_LOGGING_CATEGORY(lcStorage, "zuno.storage", QtInfoMsg)

QString lastComponent(const QString& path) {
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text; a path ending in a
    // slash gives an empty name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString picturesFolder() {
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    return folders.isEmpty() ? QDir::home().filePath(QStringLiteral("Pictures")) : folders.first();
}

// Both cacheValue and cleanCache walk this list, so a folder added here is counted in the size and
// also deleted when the cache is cleaned.
const QStringList& cacheFolderNames() {
    static const QStringList names{ZUNOFileManager::getThumbCacheFolderName(),
                                   ZUNOFileManager::getCaptureCacheFolderName(),
                                   ZUNOFileManager::getPhotoFolderName()};
    return names;
}

// A file of the photo cache that may be served as it is: a regular file,
// never a link planted in its place.
bool isCachedFile(const QString& path) {
    // isFile() follows links and is true for a link to a regular file, which is why the link test
    // is needed as well.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

StorageError noData() {
    return {StorageError::Kind::WriteFailed, QStringLiteral("No data to store")};
}

// For steps whose failure must not fail the operation around them, such as recording a picture
// already on disk: the error is logged and dropped. Without an error it does nothing.
void warn(const OptionalStorageError& error) {
    if (error)
        qWarning().noquote() << error->description;
}

// The completion, when one was given; a value that work may carry along.
template <class Result> auto calling(std::function<void(Result)> completion) {
    // Wraps a completion that may be empty, so callers can invoke the result without testing it.
    // The completion is held by value and outlives the call that supplied it.
    return [completion = std::move(completion)](Result result) {
        if (completion)
            completion(std::move(result));
    };
}

} // namespace

// The instance is created on first use and never deleted, so its destructor does not run at
// process exit, when objects it relies on could already be gone.
ZUNOFileManager& ZUNOFileManager::sharedInstance() {
    static auto* instance = new ZUNOFileManager(ZUNODataManager::sharedInstance());
    return *instance;
}

ZUNOFileManager::ZUNOFileManager(ZUNODataManager& catalogue)
    : m_catalogue(catalogue)
    , m_catalogueGuard(std::make_unique<QObject>())
    , m_worker(std::make_unique<StorageWorker>()) {
    // The guard is the target that back() posts to. It has to live on the catalogue's thread,
    // because the catalogue refuses calls from any other; moveToThread must be called from the
    // thread the object lives on, which holds here as it was just created.
    m_catalogueGuard->moveToThread(catalogue.ownerThread());
}

ZUNOFileManager::~ZUNOFileManager() = default;

// --- names -------------------------------------------------------------------

QString ZUNOFileManager::remotePathWithPath(const QString& entry) {
    return CardEntry::fromBox(entry).remotePath();
}

QString ZUNOFileManager::realPhotoNameWithPath(const QString& entry) {
    return CardEntry::fromBox(entry).fileName();
}

QString ZUNOFileManager::photoNameWithPath(const QString& entry) {
    return CardEntry::fromBox(entry).photoName();
}

QString ZUNOFileManager::thumbNameWithPath(const QString& entry) {
    return CardEntry::fromBox(entry).thumbName();
}

namespace {
// The setting is read on each call, so a name worked out before the user switches automatic
// renaming can differ from one worked out after.
QString downloadName(const CardEntry& entry) {
    return ZUNODefaults::autoRename() ? entry.photoName() : entry.fileName();
}
} // namespace

QString ZUNOFileManager::savePhotoNameWithPath(const QString& entry) {
    return downloadName(CardEntry::fromBox(entry));
}

QString ZUNOFileManager::photoNameWithLocalPath(const QString& localPath) {
    // Only a path with a comma is treated as a cache name. "/x/1,IMG_2.JPG" splits into "/x/1" and
    // "IMG_2.JPG" and gives "IMG_2", while "/x/IMG_2.JPG" has one piece and gives "IMG_2.JPG",
    // extension included.
    const QStringList pieces = localPath.split(u',');
    if (pieces.size() < 2)
        return lastComponent(localPath);
    const QString& last = pieces.last();
    const QString name = lastComponent(last);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot counts as the start of an extension only with text on both sides, so ".name" and
    // "name." stay whole.
    const bool extension = dot > 0 && dot + 1 < name.size();
    // The cut is measured on the file name but applied to the whole last piece, so a folder after
    // the comma survives: in "a,b/c.jpg" the last piece has 7 characters and the name 5 with its
    // dot at 1, so left(7 - 4) gives "b/c".
    return extension ? last.left(last.size() - (name.size() - dot)) : last;
}

// These folder names are also how reconciling, measuring and cleaning find existing caches; a
// changed name would leave the old folders on disk, unseen by all three.
QString ZUNOFileManager::getThumbCacheFolderName() {
    return QStringLiteral(".ThumbCache");
}

QString ZUNOFileManager::getCaptureCacheFolderName() {
    return QStringLiteral(".CaptureCache");
}

QString ZUNOFileManager::getPhotoFolderName() {
    return QStringLiteral(".PhotoCache");
}

// --- folders -----------------------------------------------------------------

QString ZUNOFileManager::folder(QString& remembered, const std::function<QString()>& compute) {
    QString path;
    {
        // The path is computed once, while it is still empty, and under the lock. compute may call
        // folder() again (dirThumbCache asks dirDevice), so the mutex is taken a second time on
        // the same thread and has to allow that.
        QMutexLocker lock(&m_mutex);
        if (remembered.isEmpty())
            remembered = compute();
        path = remembered;
    }
    // Checked on each call, not just the first, so a folder removed meanwhile, by cleanCache for
    // instance, comes back on its next use. A failed mkpath is not reported here; it shows up when
    // something is written to the returned path.
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
    return path;
}

// The folder is remembered after the first call, so a camera model that changes later has no
// effect while m_dirDevice stays filled. An empty model gives ".ZunoRemote/UnknownModel" under the
// pictures folder.
QString ZUNOFileManager::dirDevice() {
    return folder(m_dirDevice, [] {
        // The model comes from the camera; one that cannot be a folder name
        // is treated as unknown.
        const QString model = ZUNODefaults::cameraModel();
        const auto safe = SafeFileName::make(model);
        const QString name =
            model.isEmpty() || !safe.ok() ? QStringLiteral("UnknownModel") : *safe.value;
        // reconcileCatalogue builds the same ".ZunoRemote" root by itself and compares paths as
        // text, so the two places have to change together.
        return QDir(picturesFolder()).filePath(QStringLiteral(".ZunoRemote/") + name);
    });
}

QString ZUNOFileManager::dirThumbCache() {
    return folder(m_dirThumbCache,
                  [this] { return QDir(dirDevice()).filePath(getThumbCacheFolderName()); });
}

QString ZUNOFileManager::dirPhotoCache() {
    return folder(m_dirPhotoCache,
                  [this] { return QDir(dirDevice()).filePath(getPhotoFolderName()); });
}

QString ZUNOFileManager::dirCaptureCache() {
    return folder(m_dirCaptureCache,
                  [this] { return QDir(dirDevice()).filePath(getCaptureCacheFolderName()); });
}

QString ZUNOFileManager::dirImageDownload() {
    // An empty setting means the pictures folder. The answer is remembered, so a changed setting
    // is noticed only after setDirImageDownload.
    return folder(m_dirImageDownload, [] {
        const QString chosen = ZUNODefaults::imageDownloadPosition();
        return chosen.isEmpty() ? picturesFolder() : chosen;
    });
}

void ZUNOFileManager::setDirImageDownload(const std::optional<QString>& path) {
    QMutexLocker lock(&m_mutex);
    // No path, or an empty one, clears the remembered folder, and the next dirImageDownload reads
    // the setting again.
    m_dirImageDownload = path.value_or(QString());
}

StorageResult<QString> ZUNOFileManager::thumbImagePathWithRemotePath(const QString& entry) {
    return AtomicFile::pathIn(dirThumbCache(), thumbNameWithPath(entry));
}

StorageResult<QString> ZUNOFileManager::localOriginalImagePathWithRemotePath(const QString& entry) {
    return AtomicFile::pathIn(dirPhotoCache(), photoNameWithPath(entry));
}

// Gives the path of the preferred name only. Saves write with Existing::Unique and may end up
// under another name, so the real path has to be taken from the save's result.
StorageResult<QString> ZUNOFileManager::downloadPathWithRemotePath(const QString& entry) {
    return AtomicFile::pathIn(dirImageDownload(), savePhotoNameWithPath(entry));
}

// --- storing -----------------------------------------------------------------

namespace {
// A capture thumbnail's two files: the capture cache's and, unless the
// album's thumbnail is already there, the thumbnail cache's.
StorageResult<QString> writeCaptureFiles(const QString& captures, const QString& thumbs,
                                         const QString& name, const QByteArray& data) {
    // The capture cache decides the outcome: if that write fails, the thumbnail cache is left
    // alone, and a failure of the second write is only logged. It uses nothing but its arguments,
    // so it can run on the worker as well as directly.
    auto written = AtomicFile::write(captures, name, data);
    if (written.ok())
        warn(AtomicFile::write(thumbs, name, data, AtomicFile::Existing::Keep).error);
    return written;
}
} // namespace

StorageResult<QString>
ZUNOFileManager::storeCaptureCacheWithData(const std::optional<QByteArray>& data,
                                           const QString& entry) {
    if (!data)
        return StorageResult<QString>::failure(noData());
    const CardEntry card = CardEntry::fromBox(entry);
    auto written = writeCaptureFiles(dirCaptureCache(), dirThumbCache(), card.photoName(), *data);
    if (!written.ok())
        return written;
    // If the record fails the caller gets that error although the file is already written. A file
    // left without a record this way is removed by a later reconcileCatalogue.
    if (auto error = m_catalogue.increaseCaptureWithCachePath(*written.value, card))
        return StorageResult<QString>::failure(*error);
    return written;
}

void ZUNOFileManager::storeCaptureCacheWithData(const std::optional<QByteArray>& data,
                                                const QString& entry, PathCompletion stored) {
    const auto finish = calling(std::move(stored));
    // Missing data is reported through back() like the other results, so the completion runs on
    // the catalogue's thread here too.
    if (!data) {
        back().post([finish] { finish(StorageResult<QString>::failure(noData())); });
        return;
    }
    const CardEntry card = CardEntry::fromBox(entry);
    // The capture list is evaluated now, on the calling thread, so the worker receives plain
    // values and touches neither the remembered folders nor the catalogue. Copying the QByteArray
    // shares its bytes instead of duplicating them.
    m_worker->run<StorageResult<QString>>(
        [captures = dirCaptureCache(), thumbs = dirThumbCache(), name = card.photoName(),
         data = *data] { return writeCaptureFiles(captures, thumbs, name, data); },
        back(),
        [this, card, finish](StorageResult<QString> written) {
            // This part runs on the catalogue's thread, after the file is in place. A record that
            // fails turns the whole result into that error, as in the synchronous variant.
            if (written.ok()) {
                if (auto error = m_catalogue.increaseCaptureWithCachePath(*written.value, card))
                    written = StorageResult<QString>::failure(*error);
            }
            finish(std::move(written));
        });
}

StorageResult<QString> ZUNOFileManager::storeCameraWithData(const QByteArray& data,
                                                            const QString& entry) {
    // Only the file is written; card thumbnails get no catalogue record from this call.
    return AtomicFile::write(dirThumbCache(), thumbNameWithPath(entry), data);
}

void ZUNOFileManager::storeCameraWithData(const QByteArray& data, const QString& entry,
                                          PathCompletion stored) {
    m_worker->run<StorageResult<QString>>([folder = dirThumbCache(),
                                           name = thumbNameWithPath(entry),
                                           data] { return AtomicFile::write(folder, name, data); },
                                          back(), calling(std::move(stored)));
}

OptionalStorageError ZUNOFileManager::recordPhoto(const CardEntry& entry, const QString& photoPath,
                                                  const QString& downloadPath) {
    // The thumbnail path is worked out, not looked up, so the record may name a thumbnail that has
    // not been stored yet. An empty photoPath says that there is no cached original.
    const auto thumb = AtomicFile::pathIn(dirThumbCache(), entry.photoName());
    if (!thumb.ok())
        return thumb.error;
    return m_catalogue.increasePhotoWithPath(entry, *thumb.value, photoPath, downloadPath);
}

StorageResult<QString> ZUNOFileManager::storePhotoWithData(const QByteArray& data,
                                                           const QString& entry) {
    const CardEntry card = CardEntry::fromBox(entry);
    auto written = AtomicFile::write(dirPhotoCache(), card.photoName(), data);
    if (!written.ok())
        return written;
    if (auto error = recordPhoto(card, *written.value))
        return StorageResult<QString>::failure(*error);
    return written;
}

void ZUNOFileManager::deleteCachePhoto(const QString& localPath) {
    // exists() follows links and is false for one whose target is gone; isSymLink() catches that
    // case. Removing a link deletes the link itself and leaves its target.
    const QFileInfo info(localPath);
    if (info.exists() || info.isSymLink())
        QFile::remove(localPath);
}

// Passes the paths of the present cache layout along, so a record that still names an older
// location is corrected as it is read. Both paths are needed together; if either name is unusable,
// neither is passed.
std::optional<Photo> ZUNOFileManager::photoWithPhotoID(const QString& entry) {
    const auto thumb = thumbImagePathWithRemotePath(entry);
    const auto original = localOriginalImagePathWithRemotePath(entry);
    // A name that cannot be used on disk keeps the stored paths.
    std::optional<ZUNODataManager::PhotoPaths> current;
    if (thumb.ok() && original.ok())
        current = ZUNODataManager::PhotoPaths{*thumb.value, *original.value};
    return m_catalogue.photoWithPhotoID(CardEntry::fromBox(entry), current);
}

// --- transfers ---------------------------------------------------------------

ThreadHop ZUNOFileManager::back() const {
    // The hop is tied to the guard object and not to the caller's thread: results arrive on the
    // catalogue's thread whichever thread started the work.
    return ThreadHop::toThreadOf(m_catalogueGuard.get());
}

// Fetches the original into exactly one place: the download folder when a target is given, the
// photo cache otherwise. keepData asks for the bytes in memory too, up to ReplyLimit::kFile;
// without it the limit passed is 0. done runs on the catalogue's thread after the attempt to
// record the file, and a failed record is logged without changing what done receives.
void ZUNOFileManager::fetchToPhotoCache(const CardEntry& entry,
                                        const std::optional<Target>& download, bool keepData,
                                        std::function<void(const Fetched&)> done,
                                        std::shared_ptr<TransferControl> control) {
    // Folders and the way back are taken now, on the caller's thread: the
    // link thread touches neither this manager nor the catalogue.
    const ThreadHop back = this->back();
    // A file saved into the download folder is written there once, never
    // into the cache as well.
    const QList<CameraMediaTransfer::FileTarget> targets{
        download ? CameraMediaTransfer::FileTarget{download->folder, download->name,
                                                   AtomicFile::Existing::Unique}
                 : CameraMediaTransfer::FileTarget{dirPhotoCache(), entry.photoName()}};
    // Written to disk as it arrives: only a complete body is put in place
    // (the link reports a cut-short one as an error, and an empty reply is
    // no picture either); the bytes are kept only for a caller that wants them.
    CameraMediaTransfer::downloadOriginal(
        entry.entry(), targets, keepData ? ReplyLimit::kFile : 0,
        [this, back, entry, download,
         done = std::move(done)](CameraMediaTransfer::Downloaded downloaded) {
            // Just one target was passed, so the first result is the one for the chosen folder, be
            // it cache or download.
            StorageResult<QString> written = std::move(downloaded.files.first());
            const auto notCached = StorageResult<QString>::failure(
                {StorageError::Kind::ReadFailed, QStringLiteral("Not kept in the photo cache")});
            // The single write result goes to the field that matches the target. With a download
            // target, saved holds it and stored is the "not kept" error; without one, stored holds
            // it and saved is a success with an empty path.
            Fetched fetched{std::move(downloaded.data), download ? notCached : written,
                            download ? written : StorageResult<QString>::success(QString())};
            // Guarded by the manager's own object: gone with the manager.
            back.post([this, entry, done, download, fetched = std::move(fetched)] {
                // A picture saved straight into the download folder is recorded with an empty
                // cache path, which reconcileCatalogue reads as having no cached file. A
                // TransferFailed error is not logged here but still reaches done in the result.
                const StorageResult<QString>& file = download ? fetched.saved : fetched.stored;
                if (file.ok())
                    warn(download ? recordPhoto(entry, QString(), *file.value)
                                  : recordPhoto(entry, *file.value));
                else if (file.error->kind != StorageError::Kind::TransferFailed)
                    warn(file.error);
                done(fetched);
            });
        },
        std::move(control));
}

void ZUNOFileManager::getOriginalMediaDataWithRemotePath(const QString& entry,
                                                         MediaCompletion completion) {
    const auto finish = [completion](StorageResult<QByteArray> data) {
        if (completion)
            completion(std::move(data));
    };
    // The name is tested before anything else: an entry that cannot be named on disk fails here,
    // with no transfer started.
    const auto local = localOriginalImagePathWithRemotePath(entry);
    if (!local.ok()) {
        back().post(
            [finish, error = *local.error] { finish(StorageResult<QByteArray>::failure(error)); });
        return;
    }
    // Nothing when there is no usable cached copy: then it is fetched.
    using Cached = std::optional<StorageResult<QByteArray>>;
    m_worker->run<Cached>(
        [path = *local.value]() -> Cached {
            if (!isCachedFile(path))
                return std::nullopt;
            // A cached file too large to hold is refused as a fetched one is
            // (not fetched again); an unreadable one is fetched again.
            auto cached = AtomicFile::read(path, ReplyLimit::kFile);
            if (cached.ok() || QFileInfo(path).size() > ReplyLimit::kFile)
                return cached;
            return std::nullopt;
        },
        back(),
        [this, entry, finish](Cached cached) {
            // A filled value ends the request even when it holds an error, namely for a cached
            // file over the size limit. Only an empty one leads to the camera.
            if (cached) {
                finish(std::move(*cached));
                return;
            }
            fetchToPhotoCache(CardEntry::fromBox(entry), std::nullopt, true,
                              [finish](const Fetched& fetched) { finish(fetched.data); });
        });
}

void ZUNOFileManager::getOriginalMediaSourceWithRemotePath(const QString& entry,
                                                           SourceCompletion completion) {
    const auto finish = calling(std::move(completion));
    const auto local = localOriginalImagePathWithRemotePath(entry);
    if (!local.ok()) {
        back().post(
            [finish, error = *local.error] { finish(StorageResult<MediaSource>::failure(error)); });
        return;
    }
    // Only looked at, never read: the reader opens the path itself.
    m_worker->run<bool>(
        [path = *local.value] { return isCachedFile(path); }, back(),
        [this, entry, finish, path = *local.value](bool cached) {
            // A cached file is handed over as a path with no bytes, so its size does not matter
            // here.
            if (cached) {
                finish(StorageResult<MediaSource>::success({path, {}}));
                return;
            }
            fetchToPhotoCache(
                CardEntry::fromBox(entry), std::nullopt, true, [finish](const Fetched& fetched) {
                    // The stored path is preferred. If the picture arrived but could not be put in
                    // the cache, the bytes in memory still serve the request, which is why
                    // keepData is true above. The transfer's error is passed on only when there is
                    // neither.
                    if (fetched.stored.ok())
                        finish(StorageResult<MediaSource>::success({*fetched.stored.value, {}}));
                    else if (fetched.data.ok())
                        finish(StorageResult<MediaSource>::success({{}, *fetched.data.value}));
                    else
                        finish(StorageResult<MediaSource>::failure(*fetched.data.error));
                });
        });
}

void ZUNOFileManager::saveMediaToMacWithRemotePath(const QString& entry, SavedCompletion completion,
                                                   std::shared_ptr<TransferControl> control) {
    // The placement is held for the whole save, so the folder written to and the later settle()
    // belong to the same session even if setDownloadPlacement is called in between.
    const std::shared_ptr<DownloadPlacement> placement = m_placement;
    const auto finish = [this, entry, placement, completion](const StorageResult<QString>& saved) {
        // A cancel is the user's own doing, not a fault to log.
        if (!saved.error || !saved.error->transfer ||
            saved.error->transfer->code != ZunoErrorCode::Cancelled)
            warn(saved.error);
        // Without a placement, or after a failure, the result goes out as it is; there is no file
        // to rename.
        if (!placement || !saved.ok()) {
            if (completion)
                completion(saved);
            return;
        }
        // The session names the file now it is whole; the record follows.
        placement->settle(CardEntry::fromBox(entry), *saved.value,
                          [this, entry, saved, completion](StorageResult<QString> placed) {
                              // The file was recorded under the name it was first saved with, so
                              // the record needs rewriting only when settling gave it another
                              // path.
                              if (placed.ok() && *placed.value != *saved.value) {
                                  // An empty download path keeps the recorded one, but the cache
                                  // path has no such rule. It is read back from the record first,
                                  // otherwise the new name would cost the record its cached
                                  // original.
                                  const auto photo = photoWithPhotoID(entry);
                                  warn(recordPhoto(CardEntry::fromBox(entry),
                                                   photo ? photo->saveOriginalPath : QString(),
                                                   *placed.value));
                              }
                              // If settling fails, the file is still there under its first name,
                              // so the caller gets that successful save and not the settling
                              // error.
                              if (completion)
                                  completion(placed.ok() ? placed : saved);
                          });
    };
    const CardEntry card = CardEntry::fromBox(entry);
    const auto local = localOriginalImagePathWithRemotePath(entry);
    const auto download = downloadPathWithRemotePath(entry);
    // The download path serves only as a check that the name is usable; the real target is built
    // below. When both fail, the cache path's error is the one reported.
    if (!local.ok() || !download.ok()) {
        back().post([finish, failed = local.ok() ? download : local] { finish(failed); });
        return;
    }
    const Target target{placement ? placement->folder() : dirImageDownload(), downloadName(card)};
    // Copied a piece at a time on the worker; no cache copy (nothing, a link,
    // not a regular file) or an unreadable one is a ReadFailed error: fetched
    // again.
    m_worker->run<StorageResult<QString>>(
        [source = *local.value, target] {
            return AtomicFile::copy(source, target.folder, target.name,
                                    AtomicFile::Existing::Unique);
        },
        back(),
        [this, card, target, finish, control,
         source = *local.value](const StorageResult<QString>& copied) {
            // Only ReadFailed says that the cache had nothing to copy. Any other error concerns
            // the target, where a fetched file would have to be written too, so the save ends
            // without a transfer.
            if (copied.ok() || copied.error->kind != StorageError::Kind::ReadFailed) {
                if (copied.ok())
                    warn(recordPhoto(card, source, *copied.value));
                finish(copied);
                return;
            }
            // With a target given, the picture goes to the download folder alone and no bytes are
            // kept in memory. fetchToPhotoCache writes the record itself. control is handed to
            // this transfer only; the local copy above does not consult it.
            fetchToPhotoCache(
                card, target, false, [finish](const Fetched& fetched) { finish(fetched.saved); },
                control);
        });
}

void ZUNOFileManager::setDownloadPlacement(std::shared_ptr<DownloadPlacement> placement) {
    // An empty pointer sends later saves back to dirImageDownload. Saves already under way keep
    // the placement they started with.
    m_placement = std::move(placement);
}

void ZUNOFileManager::cachePhotoWithRemotePath(const QString& entry, PathCompletion completion,
                                               std::shared_ptr<TransferControl> control) {
    const auto finish = calling(std::move(completion));
    const auto local = localOriginalImagePathWithRemotePath(entry);
    if (!local.ok()) {
        back().post([finish, failed = local] { finish(failed); });
        return;
    }
    m_worker->run<bool>([path = *local.value] { return isCachedFile(path); }, back(),
                        [this, entry, finish, control, path = *local.value](bool cached) {
                            // A picture already cached is answered with its path alone; its record
                            // is neither checked nor written.
                            if (cached) {
                                finish(StorageResult<QString>::success(path));
                                return;
                            }
                            // The caller wants only the file, so keepData is false and the picture
                            // is not held in memory.
                            fetchToPhotoCache(
                                CardEntry::fromBox(entry), std::nullopt, false,
                                [finish](const Fetched& fetched) { finish(fetched.stored); },
                                control);
                        });
}

void ZUNOFileManager::deleteCameraMediaWithRemotePath(const QString& entry,
                                                      StatusCompletion completion) {
    const ThreadHop back = ThreadHop::toThreadOf(m_catalogueGuard.get());
    // Both paths are worked out before the request, since the reply may arrive on another thread
    // that must not use the remembered folders.
    const auto photo = localOriginalImagePathWithRemotePath(entry);
    const auto thumb = thumbImagePathWithRemotePath(entry);
    CameraMediaTransfer::deleteOnCard(entry, [this, back, entry, photo, thumb, completion](
                                                 std::optional<QByteArray>, OptionalError error) {
        // The local copies go only once the card has confirmed the delete; a refused or failed
        // delete leaves them usable.
        if (!error) {
            if (photo.ok())
                deleteCachePhoto(*photo.value);
            if (thumb.ok())
                deleteCachePhoto(*thumb.value);
        }
        // Catalogue work has to wait for the hop. Only the capture record is removed here; a photo
        // record that names the deleted cache file is dropped by a later reconcileCatalogue.
        back.post([this, entry, completion, error] {
            if (!error) {
                // The card no longer has the file, so the delete stands even
                // when the stale record cannot be removed.
                if (const auto capture =
                        m_catalogue.captureWithCaptureID(CardEntry::fromBox(entry)))
                    warn(m_catalogue.deleteCapture(*capture));
            }
            if (completion)
                completion(error ? OptionalStorageError(StorageError::transferFailed(error, {}))
                                 : std::nullopt);
        });
    });
}

OptionalStorageError ZUNOFileManager::cleanCaptureCache() {
    // Works through the capture records; cache files left without one are removed by a later
    // reconcileCatalogue.
    return m_catalogue.cleanAllCapture();
}

// --- catalogue and caches in step ------------------------------------------------

namespace {

// Held shared by every program that reconciled (or found another one
// running), exclusive only while one reconciles: a program whose files are
// still on their way to their records is never judged by another.
int g_cachesLock = -1;

// Returns true when this process holds the lock exclusively, which it then has to lower to shared
// when done. The descriptor is opened once and stays open on purpose: closing it would release the
// lock and make this program invisible to others.
bool takeCachesAlone(const QString& root) {
    if (g_cachesLock < 0) {
        QDir().mkpath(root);
        // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the
        // lock for as long as that program runs.
        g_cachesLock = ::open(QFile::encodeName(root + QStringLiteral("/.caches.lock")).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (g_cachesLock < 0)
            return false;
    }
    // LOCK_NB makes the attempt fail at once, not wait, while another program holds the lock in
    // either mode. Changing the mode of an flock is not atomic and a failed change can lose the
    // shared lock held before, so it is asked for again afterwards.
    if (::flock(g_cachesLock, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::flock(g_cachesLock, LOCK_SH | LOCK_NB);
    return false;
}

// Regular files of a cache folder (links and temporaries are not records'
// files; the temporaries left by the dead go first).
QStringList cacheFiles(const QString& folder) {
    // Sweeping comes before the listing, so that swept files do not appear in it.
    TemporaryFiles::sweep(QFile::encodeName(folder));
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!info.isSymLink() &&
            !TemporaryFiles::isTemporaryName(QFile::encodeName(info.fileName())))
            files << info.filePath();
    }
    return files;
}

} // namespace

// Works in a fixed order: take the lock, read all records, settle the files that no record names,
// then drop records whose file is gone. Files come first because an adopted file can rescue a
// record that would otherwise be dropped. Being refused the lock sets skipped; removals and
// adoptions are listed only when they succeeded.
ZUNOFileManager::Reconciled ZUNOFileManager::reconcileCatalogue() {
    Reconciled done;
    const QString root = QDir(picturesFolder()).filePath(QStringLiteral(".ZunoRemote"));
    if (!takeCachesAlone(root)) {
        done.skipped = true;
        qCInfo(lcStorage) << "Caches not checked: another program of ZUNO Remote is running";
        return done;
    }
    // Lowers the lock to shared on every way out and does not release it, so other programs still
    // see this one running and do not judge its files.
    const auto finish = qScopeGuard([] { ::flock(g_cachesLock, LOCK_SH); });
    const auto captureRows = m_catalogue.selectFrom(QStringLiteral("Capture"));
    const auto photoRows = m_catalogue.selectFrom(QStringLiteral("Photo"));
    // Nothing may be touched after a failed read: with no records to compare against, every cached
    // file would look abandoned and be deleted.
    if (!captureRows || !photoRows)
        return done;

    // What the records name: their files, and each entry by its cache name.
    QSet<QString> captureFiles;
    QSet<QString> photoFiles;
    // Entries are kept as a set because different ones can share a cache name; such a name does
    // not tell whose picture a file is. Capture records count as well, so a picture can be adopted
    // for an entry that has no photo record yet.
    QHash<QString, QSet<QString>> entriesByName;
    QHash<QString, QString> photoFileOf;
    for (const QVariantMap& row : *captureRows) {
        const QString entry = row.value(QStringLiteral("captureID")).toString();
        captureFiles.insert(row.value(QStringLiteral("localPath")).toString());
        entriesByName[CardEntry::fromBox(entry).photoName()].insert(entry);
    }
    for (const QVariantMap& row : *photoRows) {
        const QString entry = row.value(QStringLiteral("photoID")).toString();
        const QString file = row.value(QStringLiteral("saveOriginalPath")).toString();
        entriesByName[CardEntry::fromBox(entry).photoName()].insert(entry);
        // A picture only saved into the download folder has no cache file.
        if (file.isEmpty())
            continue;
        photoFiles.insert(file);
        photoFileOf.insert(entry, file);
    }
    const auto removeFile = [&](const QString& path, const QString& why) {
        if (QFile::remove(path)) {
            done.removedFiles << path;
            qCInfo(lcStorage).noquote() << QStringLiteral("Removed %1: %2").arg(path, why);
        }
    };

    const QDir devices(root);
    for (const QString& device :
         devices.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QDir folder(devices.filePath(device));
        for (const QString& path : cacheFiles(folder.filePath(getCaptureCacheFolderName()))) {
            // The comparison is by exact text, so a recorded path must be spelled just as it is
            // built here from root, device and cache folder.
            if (!captureFiles.contains(path))
                removeFile(path, QStringLiteral("a cached thumbnail without its capture record"));
        }
        for (const QString& path : cacheFiles(folder.filePath(getPhotoFolderName()))) {
            if (photoFiles.contains(path))
                continue;
            const QSet<QString> entries = entriesByName.value(QFileInfo(path).fileName());
            // Only a name with a single entry identifies the picture. With none or with two, entry
            // stays empty and the file is removed below.
            const QString entry = entries.size() == 1 ? *entries.cbegin() : QString();
            // A record whose own file is still there keeps it; this one is
            // a second copy.
            const QString recorded = photoFileOf.value(entry);
            // Adoption is left for an entry with no photo record, one whose record has no cached
            // file, or one whose recorded file has vanished.
            if (entry.isEmpty() || (!recorded.isEmpty() && QFileInfo::exists(recorded))) {
                removeFile(path, QStringLiteral("a cached picture that no record names"));
                continue;
            }
            // Its download-folder copy, if any, is not known: that stays empty.
            const CardEntry card = CardEntry::fromBox(entry);
            const auto thumb =
                AtomicFile::pathIn(folder.filePath(getThumbCacheFolderName()), card.photoName());
            // No error means the record was written. If it fails, the file stays where it is and
            // can be adopted in a later run.
            if (thumb.ok() && !m_catalogue.increasePhotoWithPath(card, *thumb.value, path)) {
                done.adopted << path;
                // Both collections must follow the adoption. A second copy in another device
                // folder is then recognised as such, and the last loop checks the new path; with
                // the old one it would delete the record just repaired.
                photoFiles.insert(path);
                photoFileOf.insert(entry, path);
                qCInfo(lcStorage).noquote()
                    << QStringLiteral("Adopted %1 as the picture of %2").arg(path, entry);
            }
        }
    }

    // Records whose file is gone.
    for (const Capture& capture : m_catalogue.allCapture()) {
        // allCapture returns a list of its own, so records can be deleted while looping over it.
        // The record is reported as removed only when the delete gave no error.
        if (!QFileInfo(capture.localPath).isFile() && !m_catalogue.deleteCapture(capture)) {
            done.removedRecords << capture.captureID;
            qCInfo(lcStorage).noquote()
                << QStringLiteral("Removed the capture record of %1: %2 is gone")
                       .arg(capture.captureID, capture.localPath);
        }
    }
    // photoFileOf holds only records with a cache path, so a picture saved solely into the
    // download folder keeps its record.
    for (auto it = photoFileOf.cbegin(); it != photoFileOf.cend(); ++it) {
        if (QFileInfo(it.value()).isFile())
            continue;
        const auto photo = m_catalogue.photoWithPhotoID(CardEntry::fromBox(it.key()));
        if (photo && !m_catalogue.deletePhoto(*photo)) {
            done.removedRecords << it.key();
            qCInfo(lcStorage).noquote()
                << QStringLiteral("Removed the photo record of %1: %2 is gone")
                       .arg(it.key(), it.value());
        }
    }
    return done;
}

// --- cache size --------------------------------------------------------------

QString ZUNOFileManager::cacheRoot() {
    // Goes up two levels from the thumbnail cache: ".ZunoRemote/UnknownModel/.ThumbCache" gives
    // ".ZunoRemote", the folder that holds all the devices.
    return QFileInfo(QFileInfo(dirThumbCache()).path()).path();
}

qint64 ZUNOFileManager::fileSizeAtPath(const QString& path) {
    const QFileInfo info(path);
    // size() of a link would be that of its target, which takes no space in the cache, so links
    // count as 0.
    return info.exists() && !info.isSymLink() ? info.size() : 0;
}

float ZUNOFileManager::folderSizeAtPath(const QString& path) {
    if (!QFileInfo::exists(path))
        return 0;
    // Summed as whole bytes and divided only at the end, so small files are not lost to rounding:
    // 1,572,864 bytes give 1.5. A missing folder counts as 0, and linked folders are not entered.
    qint64 bytes = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += fileSizeAtPath(it.next());
    return static_cast<float>(static_cast<double>(bytes) / (1024.0 * 1024.0));
}

// Adds up the caches of all device folders, not just the current camera's. The text has two
// decimals and no unit: 1.5 and 0.25 give "1.75".
QString ZUNOFileManager::cacheValue() {
    const QDir root(cacheRoot());
    float total = 0;
    for (const QString& device : root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        for (const QString& cache : cacheFolderNames()) {
            const float size = folderSizeAtPath(root.filePath(device + u'/' + cache));
            qCDebug(lcStorage).noquote()
                << QStringLiteral("cache %1/%2: %3")
                       .arg(device, cache, QString::asprintf("%0.2f", size));
            total += size;
        }
    }
    return QString::asprintf("%0.2f", total);
}

// Empties the caches of every device folder but leaves the catalogue alone, so records go on
// naming the deleted files until reconcileCatalogue drops them. The cache folders themselves go
// too and are made again by folder() on next use.
QString ZUNOFileManager::cleanCache() {
    const QDir root(cacheRoot());
    for (const QString& device : root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        for (const QString& cache : cacheFolderNames()) {
            const QString path = root.filePath(device + u'/' + cache);
            // A link in place of a cache folder goes, not what it points to.
            if (QFileInfo(path).isSymLink())
                QFile::remove(path);
            else
                QDir(path).removeRecursively();
        }
    }
    // A fixed text, not a new measurement, and unlike cacheValue it carries the unit.
    return QStringLiteral("0.00M");
}
