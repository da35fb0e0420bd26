#include "storage/ZUNOFileManager.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "link/runner/ReplyLimit.h"
#include "storage/AtomicFile.h"
#include "storage/CameraMediaTransfer.h"
#include "storage/SafeFileName.h"
#include "storage/ZUNODataManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QtDebug>

namespace {

// Debug lines only on request (QT_LOGGING_RULES="zuno.storage.debug=true").
Q_LOGGING_CATEGORY(lcStorage, "zuno.storage", QtInfoMsg)

QString lastComponent(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString picturesFolder() {
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    return folders.isEmpty() ? QDir::home().filePath(QStringLiteral("Pictures")) : folders.first();
}

const QStringList& cacheFolderNames() {
    static const QStringList names{ZUNOFileManager::getThumbCacheFolderName(),
                                   ZUNOFileManager::getCaptureCacheFolderName(),
                                   ZUNOFileManager::getPhotoFolderName()};
    return names;
}

// A file of the photo cache that may be served as it is: a regular file,
// never a link planted in its place.
bool isCachedFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

StorageError noData() {
    return {StorageError::Kind::WriteFailed, QStringLiteral("No data to store")};
}

void warn(const OptionalStorageError& error) {
    if (error)
        qWarning().noquote() << error->description;
}

// The completion, when one was given; a value that work may carry along.
template <class Result> auto calling(std::function<void(Result)> completion) {
    return [completion = std::move(completion)](Result result) {
        if (completion)
            completion(std::move(result));
    };
}

} // namespace

ZUNOFileManager& ZUNOFileManager::sharedInstance() {
    static auto* instance = new ZUNOFileManager(ZUNODataManager::sharedInstance());
    return *instance;
}

ZUNOFileManager::ZUNOFileManager(ZUNODataManager& catalogue)
    : m_catalogue(catalogue)
    , m_catalogueGuard(std::make_unique<QObject>())
    , m_worker(std::make_unique<StorageWorker>()) {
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
QString downloadName(const CardEntry& entry) {
    return ZUNODefaults::autoRename() ? entry.photoName() : entry.fileName();
}
} // namespace

QString ZUNOFileManager::savePhotoNameWithPath(const QString& entry) {
    return downloadName(CardEntry::fromBox(entry));
}

QString ZUNOFileManager::photoNameWithLocalPath(const QString& localPath) {
    const QStringList pieces = localPath.split(u',');
    if (pieces.size() < 2)
        return lastComponent(localPath);
    const QString& last = pieces.last();
    const QString name = lastComponent(last);
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool extension = dot > 0 && dot + 1 < name.size();
    return extension ? last.left(last.size() - (name.size() - dot)) : last;
}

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
        QMutexLocker lock(&m_mutex);
        if (remembered.isEmpty())
            remembered = compute();
        path = remembered;
    }
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
    return path;
}

QString ZUNOFileManager::dirDevice() {
    return folder(m_dirDevice, [] {
        // The model comes from the camera; one that cannot be a folder name
        // is treated as unknown.
        const QString model = ZUNODefaults::cameraModel();
        const auto safe = SafeFileName::make(model);
        const QString name =
            model.isEmpty() || !safe.ok() ? QStringLiteral("UnknownModel") : *safe.value;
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
    return folder(m_dirImageDownload, [] {
        const QString chosen = ZUNODefaults::imageDownloadPosition();
        return chosen.isEmpty() ? picturesFolder() : chosen;
    });
}

void ZUNOFileManager::setDirImageDownload(const std::optional<QString>& path) {
    QMutexLocker lock(&m_mutex);
    m_dirImageDownload = path.value_or(QString());
}

StorageResult<QString> ZUNOFileManager::thumbImagePathWithRemotePath(const QString& entry) {
    return AtomicFile::pathIn(dirThumbCache(), thumbNameWithPath(entry));
}

StorageResult<QString> ZUNOFileManager::localOriginalImagePathWithRemotePath(const QString& entry) {
    return AtomicFile::pathIn(dirPhotoCache(), photoNameWithPath(entry));
}

StorageResult<QString> ZUNOFileManager::downloadPathWithRemotePath(const QString& entry) {
    return AtomicFile::pathIn(dirImageDownload(), savePhotoNameWithPath(entry));
}

// --- storing -----------------------------------------------------------------

namespace {
// A capture thumbnail's two files: the capture cache's and, unless the
// album's thumbnail is already there, the thumbnail cache's.
StorageResult<QString> writeCaptureFiles(const QString& captures, const QString& thumbs,
                                         const QString& name, const QByteArray& data) {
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
    if (auto error = m_catalogue.increaseCaptureWithCachePath(*written.value, card))
        return StorageResult<QString>::failure(*error);
    return written;
}

void ZUNOFileManager::storeCaptureCacheWithData(const std::optional<QByteArray>& data,
                                                const QString& entry, PathCompletion stored) {
    const auto finish = calling(std::move(stored));
    if (!data) {
        back().post([finish] { finish(StorageResult<QString>::failure(noData())); });
        return;
    }
    const CardEntry card = CardEntry::fromBox(entry);
    m_worker->run<StorageResult<QString>>(
        [captures = dirCaptureCache(), thumbs = dirThumbCache(), name = card.photoName(),
         data = *data] { return writeCaptureFiles(captures, thumbs, name, data); },
        back(),
        [this, card, finish](StorageResult<QString> written) {
            if (written.ok()) {
                if (auto error = m_catalogue.increaseCaptureWithCachePath(*written.value, card))
                    written = StorageResult<QString>::failure(*error);
            }
            finish(std::move(written));
        });
}

StorageResult<QString> ZUNOFileManager::storeCameraWithData(const QByteArray& data,
                                                            const QString& entry) {
    return AtomicFile::write(dirThumbCache(), thumbNameWithPath(entry), data);
}

void ZUNOFileManager::storeCameraWithData(const QByteArray& data, const QString& entry,
                                          PathCompletion stored) {
    m_worker->run<StorageResult<QString>>([folder = dirThumbCache(),
                                           name = thumbNameWithPath(entry),
                                           data] { return AtomicFile::write(folder, name, data); },
                                          back(), calling(std::move(stored)));
}

OptionalStorageError ZUNOFileManager::recordPhoto(const CardEntry& entry,
                                                  const QString& photoPath) {
    const auto thumb = AtomicFile::pathIn(dirThumbCache(), entry.photoName());
    if (!thumb.ok())
        return thumb.error;
    return m_catalogue.increasePhotoWithPath(entry, *thumb.value, photoPath);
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
    const QFileInfo info(localPath);
    if (info.exists() || info.isSymLink())
        QFile::remove(localPath);
}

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
    return ThreadHop::toThreadOf(m_catalogueGuard.get());
}

void ZUNOFileManager::fetchToPhotoCache(const CardEntry& entry,
                                        const std::optional<Target>& download, bool keepData,
                                        std::function<void(const Fetched&)> done) {
    // Folders and the way back are taken now, on the caller's thread: the
    // link thread touches neither this manager nor the catalogue.
    const ThreadHop back = this->back();
    QList<CameraMediaTransfer::FileTarget> targets{{dirPhotoCache(), entry.photoName()}};
    if (download)
        targets.append({download->folder, download->name});
    // Written to disk as it arrives: only a complete body is put in place
    // (the link reports a cut-short one as an error, and an empty reply is
    // no picture either); the bytes are kept only for a caller that wants them.
    CameraMediaTransfer::downloadOriginal(
        entry.entry(), targets, keepData ? ReplyLimit::kFile : 0,
        [this, back, entry, download,
         done = std::move(done)](CameraMediaTransfer::Downloaded downloaded) {
            // One result per target, in the order given.
            Fetched fetched{std::move(downloaded.data), std::move(downloaded.files.first()),
                            download ? downloaded.files.last().error : std::nullopt};
            // Guarded by the manager's own object: gone with the manager.
            back.post([this, entry, done, fetched = std::move(fetched)] {
                if (fetched.stored.ok())
                    warn(recordPhoto(entry, *fetched.stored.value));
                else if (fetched.stored.error->kind != StorageError::Kind::TransferFailed)
                    warn(fetched.stored.error);
                done(fetched);
            });
        });
}

void ZUNOFileManager::getOriginalMediaDataWithRemotePath(const QString& entry,
                                                         MediaCompletion completion) {
    const auto finish = [completion](StorageResult<QByteArray> data) {
        if (completion)
            completion(std::move(data));
    };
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
            if (cached) {
                finish(StorageResult<MediaSource>::success({path, {}}));
                return;
            }
            fetchToPhotoCache(
                CardEntry::fromBox(entry), std::nullopt, true, [finish](const Fetched& fetched) {
                    if (fetched.stored.ok())
                        finish(StorageResult<MediaSource>::success({*fetched.stored.value, {}}));
                    else if (fetched.data.ok())
                        finish(StorageResult<MediaSource>::success({{}, *fetched.data.value}));
                    else
                        finish(StorageResult<MediaSource>::failure(*fetched.data.error));
                });
        });
}

void ZUNOFileManager::saveMediaToMacWithRemotePath(const QString& entry,
                                                   StatusCompletion completion) {
    const auto finish = [completion](const OptionalStorageError& error) {
        warn(error);
        if (completion)
            completion(error);
    };
    const CardEntry card = CardEntry::fromBox(entry);
    const auto local = localOriginalImagePathWithRemotePath(entry);
    const auto download = downloadPathWithRemotePath(entry);
    if (!local.ok() || !download.ok()) {
        back().post([finish, error = local.ok() ? download.error : local.error] { finish(error); });
        return;
    }
    const Target target{dirImageDownload(), downloadName(card)};
    // Copied a piece at a time on the worker; no cache copy (nothing, a link,
    // not a regular file) or an unreadable one is a ReadFailed error: fetched
    // again.
    m_worker->run<OptionalStorageError>(
        [source = *local.value, target] {
            return AtomicFile::copy(source, target.folder, target.name).error;
        },
        back(),
        [this, card, target, finish](const OptionalStorageError& error) {
            if (!error || error->kind != StorageError::Kind::ReadFailed) {
                finish(error);
                return;
            }
            fetchToPhotoCache(card, target, false,
                              [finish](const Fetched& fetched) { finish(fetched.saved); });
        });
}

void ZUNOFileManager::deleteCameraMediaWithRemotePath(const QString& entry,
                                                      StatusCompletion completion) {
    const ThreadHop back = ThreadHop::toThreadOf(m_catalogueGuard.get());
    const auto photo = localOriginalImagePathWithRemotePath(entry);
    const auto thumb = thumbImagePathWithRemotePath(entry);
    CameraMediaTransfer::deleteOnCard(entry, [this, back, entry, photo, thumb, completion](
                                                 std::optional<QByteArray>, OptionalError error) {
        if (!error) {
            if (photo.ok())
                deleteCachePhoto(*photo.value);
            if (thumb.ok())
                deleteCachePhoto(*thumb.value);
        }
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
    return m_catalogue.cleanAllCapture();
}

// --- cache size --------------------------------------------------------------

QString ZUNOFileManager::cacheRoot() {
    return QFileInfo(QFileInfo(dirThumbCache()).path()).path();
}

qint64 ZUNOFileManager::fileSizeAtPath(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isSymLink() ? info.size() : 0;
}

float ZUNOFileManager::folderSizeAtPath(const QString& path) {
    if (!QFileInfo::exists(path))
        return 0;
    qint64 bytes = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += fileSizeAtPath(it.next());
    return static_cast<float>(static_cast<double>(bytes) / (1024.0 * 1024.0));
}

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
    return QStringLiteral("0.00M");
}
