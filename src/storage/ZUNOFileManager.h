#pragma once

#include "storage/StorageError.h"

#include <QByteArray>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ZUNODataManager;

// The one place that knows the cache folders and how a file entry of the
// box ("/DCIM/100CANON/IMG_0001.JPG" or "1234,/DCIM/100CANON/IMG_0001.JPG")
// is named on this computer.
//
// Folders live under <Pictures>/.ZunoRemote/<camera model>; each path is
// computed on first use and kept for the run, and the folder is created
// again whenever it is missing. Names taken from an entry are made safe
// before they touch the disk (SafeFileName); an entry whose name cannot be
// made safe is refused with an error and nothing is written. Every write is
// atomic.
//
// The catalogue is used on the thread that owns it (the GUI thread). Work
// that finishes after a transfer (fetch, save to the Mac, delete) writes its
// files on the link thread and then records in the catalogue and calls the
// completion on the catalogue's thread.
class ZUNOFileManager {
public:
    static ZUNOFileManager& sharedInstance();
    // The manager of the shared catalogue; tests make fresh ones to see the
    // first-use rules again.
    explicit ZUNOFileManager(ZUNODataManager& catalogue);
    ~ZUNOFileManager();
    ZUNOFileManager(const ZUNOFileManager&) = delete;
    ZUNOFileManager& operator=(const ZUNOFileManager&) = delete;

    // Parts of an entry and the names derived from it.
    static QString remotePathWithPath(const QString& entry);
    static QString photoNameWithPath(const QString& entry);
    static QString realPhotoNameWithPath(const QString& entry);
    static QString photoNameWithLocalPath(const QString& localPath);
    static QString thumbNameWithPath(const QString& entry);
    // The photo name with auto-rename on, otherwise the card file name.
    static QString savePhotoNameWithPath(const QString& entry);
    static QString getThumbCacheFolderName();
    static QString getCaptureCacheFolderName();
    static QString getPhotoFolderName();

    QString dirDevice();
    QString dirThumbCache();
    QString dirPhotoCache();
    QString dirCaptureCache();
    QString dirImageDownload();
    // Nothing makes the next dirImageDownload() compute the path again.
    void setDirImageDownload(const std::optional<QString>& path);

    StorageResult<QString> thumbImagePathWithRemotePath(const QString& entry);
    StorageResult<QString> localOriginalImagePathWithRemotePath(const QString& entry);
    StorageResult<QString> downloadPathWithRemotePath(const QString& entry);

    // Capture thumbnail: written to the capture cache, recorded as a capture
    // and copied into the thumbnail cache (an existing copy stays). Without
    // data, or when the file cannot be written, nothing is recorded.
    StorageResult<QString> storeCaptureCacheWithData(const std::optional<QByteArray>& data,
                                                     const QString& entry);
    // Album thumbnail; no record.
    StorageResult<QString> storeCameraWithData(const QByteArray& data, const QString& entry);
    // Full-size file into the photo cache, recorded as a photo.
    StorageResult<QString> storePhotoWithData(const QByteArray& data, const QString& entry);
    static void deleteCachePhoto(const QString& localPath);

    using MediaCompletion = std::function<void(std::optional<QByteArray> data, bool failed)>;
    using FailedCompletion = std::function<void(bool failed)>;

    // From the photo cache at once (before returning), otherwise from the
    // card (code 1013): stored, recorded, then the completion on the
    // catalogue's thread. A transfer error or a cut-short body is a failure
    // and stores nothing.
    void getOriginalMediaDataWithRemotePath(const QString& entry, MediaCompletion completion);
    // The full-size file into the download folder. Failed when the file could
    // not be obtained or could not be written there.
    void saveMediaToMacWithRemotePath(const QString& entry, FailedCompletion completion = {});
    // Deletes on the card (code 1014); after success the cached copies and
    // the capture record go as well.
    void deleteCameraMediaWithRemotePath(const QString& entry, FailedCompletion completion = {});
    // Removes every capture record; the files stay.
    OptionalStorageError cleanCaptureCache();

    // Size of the three caches of every device folder, in mebibytes ("%0.2f").
    QString cacheValue();
    // Removes the three caches of every device folder; "0.00M" for the label.
    QString cleanCache();
    static float folderSizeAtPath(const QString& path);
    static qint64 fileSizeAtPath(const QString& path);

private:
    QString cacheRoot();
    QString folder(QString& remembered, const std::function<QString()>& compute);
    // The fetched file written into the photo cache, on the calling thread.
    StorageResult<QString> writePhotoFile(const QByteArray& data, const QString& entry);
    OptionalStorageError recordPhoto(const QString& entry, const QString& photoPath);
    // Runs work on the catalogue's thread (at once when already there).
    void onCatalogueThread(std::function<void()> work);
    // The full-size file from the card, written into the photo cache; `done`
    // runs on the link thread with the data (nothing on failure) and the path.
    void
    fetchToPhotoCache(const QString& entry,
                      std::function<void(std::optional<QByteArray>, StorageResult<QString>)> done);

    ZUNODataManager& m_catalogue;
    std::unique_ptr<QObject> m_catalogueThread;
    QRecursiveMutex m_mutex;
    QString m_dirDevice;
    QString m_dirThumbCache;
    QString m_dirPhotoCache;
    QString m_dirCaptureCache;
    QString m_dirImageDownload;
};
