#include "storage/ZUNOFileManager.h"

#include "base/ZUNODefaults.h"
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
#include <QThread>
#include <QtDebug>

namespace {

// Debug lines only on request (QT_LOGGING_RULES="zuno.storage.debug=true").
Q_LOGGING_CATEGORY(lcStorage, "zuno.storage", QtInfoMsg)

QString lastComponent(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The extension of a name's last component, without the dot.
QString extensionOf(const QString& path) {
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString withoutExtension(const QString& path) {
    const QString ext = extensionOf(path);
    return ext.isEmpty() ? path : path.left(path.size() - ext.size() - 1);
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

} // namespace

ZUNOFileManager& ZUNOFileManager::sharedInstance() {
    static auto* instance = new ZUNOFileManager(ZUNODataManager::sharedInstance());
    return *instance;
}

ZUNOFileManager::ZUNOFileManager(ZUNODataManager& catalogue)
    : m_catalogue(catalogue)
    , m_catalogueThread(std::make_unique<QObject>()) {
    m_catalogueThread->moveToThread(catalogue.ownerThread());
}

ZUNOFileManager::~ZUNOFileManager() = default;

// --- names -------------------------------------------------------------------

QString ZUNOFileManager::remotePathWithPath(const QString& entry) {
    const QStringList pieces = entry.split(u',');
    return pieces.size() < 2 ? entry : pieces.at(1);
}

QString ZUNOFileManager::realPhotoNameWithPath(const QString& entry) {
    return lastComponent(entry);
}

QString ZUNOFileManager::photoNameWithPath(const QString& entry) {
    const QStringList pieces = entry.split(u',');
    if (pieces.size() < 2)
        return realPhotoNameWithPath(entry);
    return QStringLiteral("%1,%2").arg(pieces.first(), realPhotoNameWithPath(entry));
}

QString ZUNOFileManager::thumbNameWithPath(const QString& entry) {
    const QString name = photoNameWithPath(entry);
    const QString ext = extensionOf(entry).toUpper();
    if (ext == QLatin1String("MOV") || ext == QLatin1String("MP4"))
        return withoutExtension(name) + QStringLiteral(".JPG");
    return name;
}

QString ZUNOFileManager::savePhotoNameWithPath(const QString& entry) {
    return ZUNODefaults::autoRename() ? photoNameWithPath(entry) : realPhotoNameWithPath(entry);
}

QString ZUNOFileManager::photoNameWithLocalPath(const QString& localPath) {
    const QStringList pieces = localPath.split(u',');
    if (pieces.size() < 2)
        return lastComponent(localPath);
    return withoutExtension(pieces.last());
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

StorageResult<QString>
ZUNOFileManager::storeCaptureCacheWithData(const std::optional<QByteArray>& data,
                                           const QString& entry) {
    if (!data)
        return StorageResult<QString>::failure(noData());
    const QString name = photoNameWithPath(entry);
    auto written = AtomicFile::write(dirCaptureCache(), name, *data);
    if (!written.ok())
        return written;
    if (auto error = m_catalogue.increaseCaptureWithCachePath(*written.value, entry))
        return StorageResult<QString>::failure(*error);
    // The album's thumbnail, when there already is one, stays.
    const auto copy = AtomicFile::write(dirThumbCache(), name, *data, AtomicFile::Existing::Keep);
    if (!copy.ok())
        qWarning().noquote() << copy.error->description;
    return written;
}

StorageResult<QString> ZUNOFileManager::storeCameraWithData(const QByteArray& data,
                                                            const QString& entry) {
    return AtomicFile::write(dirThumbCache(), thumbNameWithPath(entry), data);
}

StorageResult<QString> ZUNOFileManager::writePhotoFile(const QByteArray& data,
                                                       const QString& entry) {
    return AtomicFile::write(dirPhotoCache(), photoNameWithPath(entry), data);
}

OptionalStorageError ZUNOFileManager::recordPhoto(const QString& entry, const QString& photoPath) {
    const auto thumb = AtomicFile::pathIn(dirThumbCache(), photoNameWithPath(entry));
    if (!thumb.ok())
        return thumb.error;
    return m_catalogue.increasePhotoWithPath(entry, *thumb.value, photoPath);
}

StorageResult<QString> ZUNOFileManager::storePhotoWithData(const QByteArray& data,
                                                           const QString& entry) {
    auto written = writePhotoFile(data, entry);
    if (!written.ok())
        return written;
    if (auto error = recordPhoto(entry, *written.value))
        return StorageResult<QString>::failure(*error);
    return written;
}

void ZUNOFileManager::deleteCachePhoto(const QString& localPath) {
    const QFileInfo info(localPath);
    if (info.exists() || info.isSymLink())
        QFile::remove(localPath);
}

// --- transfers ---------------------------------------------------------------

void ZUNOFileManager::onCatalogueThread(std::function<void()> work) {
    if (QThread::currentThread() == m_catalogueThread->thread())
        work();
    else
        QMetaObject::invokeMethod(m_catalogueThread.get(), std::move(work), Qt::QueuedConnection);
}

void ZUNOFileManager::fetchToPhotoCache(
    const QString& entry,
    std::function<void(std::optional<QByteArray>, StorageResult<QString>)> done) {
    CameraMediaTransfer::fetchOriginal(entry, [this, entry, done](std::optional<QByteArray> body,
                                                                  OptionalError error) {
        // Only a complete body counts; the link reports a cut-short one as
        // an error, and an empty reply is no picture either.
        if (error || !body || body->isEmpty()) {
            done(std::nullopt, StorageResult<QString>::failure(
                                   {StorageError::Kind::WriteFailed,
                                    error ? error->description : QStringLiteral("Empty reply")}));
            return;
        }
        auto written = writePhotoFile(*body, entry);
        done(std::move(body), std::move(written));
    });
}

void ZUNOFileManager::getOriginalMediaDataWithRemotePath(const QString& entry,
                                                         MediaCompletion completion) {
    const auto local = localOriginalImagePathWithRemotePath(entry);
    if (!local.ok()) {
        if (completion)
            completion(std::nullopt, true);
        return;
    }
    if (isCachedFile(*local.value)) {
        if (auto cached = AtomicFile::read(*local.value); cached.ok()) {
            if (completion)
                completion(std::move(cached.value), false);
            return;
        }
    }
    fetchToPhotoCache(entry, [this, entry, completion](std::optional<QByteArray> data,
                                                       StorageResult<QString> stored) {
        onCatalogueThread([this, entry, completion, data = std::move(data), stored] {
            if (stored.ok()) {
                if (auto error = recordPhoto(entry, *stored.value))
                    qWarning().noquote() << error->description;
            } else if (data) {
                qWarning().noquote() << stored.error->description;
            }
            if (completion)
                completion(data, !data.has_value());
        });
    });
}

void ZUNOFileManager::saveMediaToMacWithRemotePath(const QString& entry,
                                                   FailedCompletion completion) {
    const auto finish = [completion](bool failed) {
        if (completion)
            completion(failed);
    };
    const auto local = localOriginalImagePathWithRemotePath(entry);
    if (!local.ok() || !SafeFileName::make(savePhotoNameWithPath(entry)).ok()) {
        finish(true);
        return;
    }
    if (isCachedFile(*local.value)) {
        const auto cached = AtomicFile::read(*local.value);
        if (cached.ok()) {
            const auto saved =
                AtomicFile::write(dirImageDownload(), savePhotoNameWithPath(entry), *cached.value);
            if (!saved.ok())
                qWarning().noquote() << saved.error->description;
            finish(!saved.ok());
            return;
        }
    }
    fetchToPhotoCache(entry, [this, entry, finish](std::optional<QByteArray> data,
                                                   StorageResult<QString> stored) {
        OptionalStorageError saveError;
        if (data) {
            saveError =
                AtomicFile::write(dirImageDownload(), savePhotoNameWithPath(entry), *data).error;
        }
        onCatalogueThread([this, entry, finish, obtained = data.has_value(), stored, saveError] {
            if (stored.ok()) {
                if (auto error = recordPhoto(entry, *stored.value))
                    qWarning().noquote() << error->description;
            }
            if (saveError)
                qWarning().noquote() << saveError->description;
            finish(!obtained || saveError.has_value());
        });
    });
}

void ZUNOFileManager::deleteCameraMediaWithRemotePath(const QString& entry,
                                                      FailedCompletion completion) {
    CameraMediaTransfer::deleteOnCard(
        entry, [this, entry, completion](std::optional<QByteArray>, OptionalError error) {
            if (!error) {
                if (const auto photo = localOriginalImagePathWithRemotePath(entry); photo.ok())
                    deleteCachePhoto(*photo.value);
                if (const auto thumb = thumbImagePathWithRemotePath(entry); thumb.ok())
                    deleteCachePhoto(*thumb.value);
            }
            onCatalogueThread([this, entry, completion, failed = error.has_value()] {
                if (!failed) {
                    // The card no longer has the file, so the delete stands
                    // even when the stale record cannot be removed.
                    if (const auto capture = m_catalogue.captureWithCaptureID(entry)) {
                        if (auto e = m_catalogue.deleteCapture(*capture))
                            qWarning().noquote() << e->description;
                    }
                }
                if (completion)
                    completion(failed);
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
