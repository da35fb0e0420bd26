#pragma once

#include "storage/CardEntry.h"
#include "storage/Photo.h"
#include "storage/StorageError.h"
#include "storage/StorageWorker.h"
#include "storage/TransferControl.h"

#include <QByteArray>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DownloadPlacement;
class ZUNODataManager;

// The one place that knows the cache folders and how a file entry of the
// box ("/DCIM/100CANON/IMG_0001.JPG" or "1234,/DCIM/100CANON/IMG_0001.JPG")
// is named on this computer. Entries come in as the box sent them and are
// taken apart once (CardEntry); the catalogue gets the entry and the paths.
//
// Folders live under <Pictures>/.ZunoRemote/<camera model>; each path is
// computed on first use and kept for the run, and the folder is created
// again whenever it is missing. Names taken from an entry are made safe
// before they touch the disk (SafeFileName); an entry whose name cannot be
// made safe is refused with an error and nothing is written. Every write is
// atomic (AtomicFile).
//
// The catalogue is used on the thread that owns it (the GUI thread). Work
// that finishes after an exchange with the box (fetch, save to the Mac,
// delete) writes its files on the link thread; copies and reads of cached
// files run on the manager's worker. Either then records in the catalogue
// and calls the completion on the catalogue's thread; a manager destroyed in
// between drops that last step.
class ZUNOFileManager {
public:
    static ZUNOFileManager& sharedInstance();
    // The manager of the shared catalogue; tests make fresh ones to see the
    // first-use rules again.
    explicit ZUNOFileManager(ZUNODataManager& catalogue);
    ~ZUNOFileManager();
    ZUNOFileManager(const ZUNOFileManager&) = delete;
    ZUNOFileManager& operator=(const ZUNOFileManager&) = delete;

    // Parts of an entry and the names derived from it (CardEntry's rules).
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

    // Capture thumbnail: written to the capture cache and copied into the
    // thumbnail cache (an existing copy stays), then recorded as a capture.
    // Without data, or when the file cannot be written, nothing is recorded.
    StorageResult<QString> storeCaptureCacheWithData(const std::optional<QByteArray>& data,
                                                     const QString& entry);
    // The same with both files written (and synced) on the worker, then
    // recorded; `stored` later, on the catalogue's thread.
    using PathCompletion = std::function<void(StorageResult<QString> path)>;
    void storeCaptureCacheWithData(const std::optional<QByteArray>& data, const QString& entry,
                                   PathCompletion stored);
    // Album thumbnail; no record.
    StorageResult<QString> storeCameraWithData(const QByteArray& data, const QString& entry);
    // The same written on the worker; `stored` later, on the catalogue's
    // thread, with the path written.
    void storeCameraWithData(const QByteArray& data, const QString& entry, PathCompletion stored);
    // Full-size file into the photo cache, recorded as a photo.
    StorageResult<QString> storePhotoWithData(const QByteArray& data, const QString& entry);
    static void deleteCachePhoto(const QString& localPath);
    // The catalogue's photo of the entry, its paths following the current
    // cache folders (written with the catalogue's next save).
    std::optional<Photo> photoWithPhotoID(const QString& entry);

    // The data, or what kept it: an unusable name (UnsafeName), the box's
    // failure with the link's code and text (TransferFailed), a local write
    // (WriteFailed, Exists).
    using MediaCompletion = std::function<void(StorageResult<QByteArray> data)>;
    using StatusCompletion = std::function<void(OptionalStorageError error)>;
    // The path saved into, or why nothing was.
    using SavedCompletion = std::function<void(StorageResult<QString> saved)>;

    // From the photo cache (read on the worker), otherwise from the card
    // (code 1013): stored, recorded; either way the completion comes later,
    // on the catalogue's thread. A transfer error or a cut-short body is a failure
    // and stores nothing; fetched data that the photo cache cannot take is
    // still delivered. The file is written as it arrives; the bytes handed
    // back are held only up to ReplyLimit::kFile (a larger file is cached,
    // its data refused).
    void getOriginalMediaDataWithRemotePath(const QString& entry, MediaCompletion completion);
    // Where the full-size file is to be had, for work that reads it itself
    // (a decode, EXIF) and needs no copy in memory: the photo-cache path, or,
    // for a fetched file the cache could not take, its bytes. From the card
    // as above when it is not cached; the completion on the catalogue's thread.
    struct MediaSource {
        QString path;    // the cached file, when there is one
        QByteArray data; // otherwise the fetched bytes
    };
    using SourceCompletion = std::function<void(StorageResult<MediaSource> source)>;
    void getOriginalMediaSourceWithRemotePath(const QString& entry, SourceCompletion completion);
    // The full-size file into the download folder, copied from the photo
    // cache on the worker or fetched; the completion comes later, on the
    // catalogue's thread. Fails when the file could not be obtained or could
    // not be written there. From the card it is written into the download
    // folder alone as it arrives (the photo cache is for pictures only
    // looked at), never held whole; a cut-short or cancelled transfer or a
    // full disk leaves the name as it was. Nothing in the download folder is
    // replaced (AtomicFile::Existing::Unique): the same picture already there
    // counts as saved, another file keeps its name and the new one takes a
    // free one. The path saved into is recorded with the photo and handed
    // back. `control`, when given, sees the bytes come and may cancel.
    void saveMediaToMacWithRemotePath(const QString& entry, SavedCompletion completion = {},
                                      std::shared_ptr<TransferControl> control = {});
    // The full-size file in the photo cache, to be looked at: its path there,
    // fetched (written as it arrives, never held) and recorded when it is not
    // there yet; the completion on the catalogue's thread.
    void cachePhotoWithRemotePath(const QString& entry, PathCompletion completion,
                                  std::shared_ptr<TransferControl> control = {});
    // Where saveMediaToMacWithRemotePath puts files from now on, and what
    // follows each; none: the download folder, as it is.
    void setDownloadPlacement(std::shared_ptr<DownloadPlacement> placement);
    std::shared_ptr<DownloadPlacement> downloadPlacement() const { return m_placement; }
    // Deletes on the card (code 1014); after success the cached copies and
    // the capture record go as well.
    void deleteCameraMediaWithRemotePath(const QString& entry, StatusCompletion completion = {});
    // Removes every capture record; the files stay.
    OptionalStorageError cleanCaptureCache();

    // After a run that ended between writing a cache file and recording it
    // (a kill), brings the catalogue and the photo and capture caches of
    // every device folder into step, and logs each change: a photo-cache
    // file without a record is adopted (a record made) when a record of the
    // catalogue names its entry, otherwise removed; a capture-cache file
    // without a record is removed (only its record made it a capture of a
    // run); a record whose file is gone is removed. Leftover temporary
    // files there go too. Runs only when no other program of the product
    // holds the caches (a lock beside them, held shared for the rest of the
    // run); `skipped` says so. On the catalogue's thread.
    struct Reconciled {
        QStringList adopted;        // files given a record
        QStringList removedFiles;   // files no record could claim
        QStringList removedRecords; // entries whose file was gone
        bool skipped = false;
    };
    Reconciled reconcileCatalogue();

    // Size of the three caches of every device folder, in mebibytes ("%0.2f").
    QString cacheValue();
    // Removes the three caches of every device folder; "0.00M" for the label.
    QString cleanCache();
    static float folderSizeAtPath(const QString& path);
    static qint64 fileSizeAtPath(const QString& path);

    // Runs this manager's file work and the picture work of its callers.
    StorageWorker& worker() { return *m_worker; }

private:
    QString cacheRoot();
    QString folder(QString& remembered, const std::function<QString()>& compute);
    OptionalStorageError recordPhoto(const CardEntry& entry, const QString& photoPath,
                                     const QString& downloadPath = {});
    // The way back to the catalogue's thread, guarded by this manager; taken
    // on the caller's thread before work is handed to another.
    ThreadHop back() const;

    // A fetch from the card as it ends on the catalogue's thread.
    struct Fetched {
        StorageResult<QByteArray> data; // the body, or why it is not at hand
        StorageResult<QString> stored;  // its photo-cache path, or why it is not there
        StorageResult<QString> saved;   // the copy into the download folder, when asked
    };
    struct Target {
        QString folder;
        QString name;
    };
    // The full-size file from the card, written into the photo cache (or,
    // when given, into `download` alone) on the link thread as it arrives,
    // its bytes kept when `keepData`; then `done` on the catalogue's thread,
    // after the photo is recorded.
    void fetchToPhotoCache(const CardEntry& entry, const std::optional<Target>& download,
                           bool keepData, std::function<void(const Fetched&)> done,
                           std::shared_ptr<TransferControl> control = {});

    ZUNODataManager& m_catalogue;
    // Lives on the catalogue's thread; work posted there is dropped once the
    // manager (and with it this guard) is gone.
    std::unique_ptr<QObject> m_catalogueGuard;
    QRecursiveMutex m_mutex;
    QString m_dirDevice;
    QString m_dirThumbCache;
    QString m_dirPhotoCache;
    QString m_dirCaptureCache;
    QString m_dirImageDownload;
    std::shared_ptr<DownloadPlacement> m_placement;
    // Last: destroyed first, waiting for work under way.
    std::unique_ptr<StorageWorker> m_worker;
};
