#pragma once

#include "storage/Capture.h"
#include "storage/CaptureProgress.h"
#include "storage/CardEntry.h"
#include "storage/Photo.h"
#include "storage/StorageError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
class QThread;

// The catalogue: captures and photos keyed by file entry, on SQLite
// ("ZUNOCoreData.sqlite" in the per-user data folder of "ZUNO/ZUNO Remote",
// shared by the application and the CLI), and the thumbnail list that the capture workspace shows,
// kept in step with the capture records.
//
// The store opens on first use (or with open()) and stays open. It belongs
// to the application's main (GUI) thread; a call from any other thread is
// refused with WrongThread. Every write is its own
// transaction and is durable when it returns without an error; a write that
// reports an error changed neither the store nor the thumbnail list.
//
// It knows no cache folders: the file manager passes in every local path.
class ZUNODataManager {
public:
    static ZUNODataManager& sharedInstance();
    static QString defaultStorePath();

    // Version of the record layout kept in PRAGMA user_version.
    static constexpr int kSchemaVersion = 3;

    explicit ZUNODataManager(const QString& storePath);
    ~ZUNODataManager();
    ZUNODataManager(const ZUNODataManager&) = delete;
    ZUNODataManager& operator=(const ZUNODataManager&) = delete;

    QString storePath() const { return m_storePath; }
    QThread* ownerThread() const { return m_thread; }
    // Opens (and if needed creates or migrates) the store; later calls only
    // report whether it is open. A failure is logged and returned, and the
    // next operation tries again.
    OptionalStorageError open();

    // Equality on one attribute, and sorting, for selectFrom. Entity and
    // attribute names must be the catalogue's own; values are bound, never
    // spliced into the statement.
    struct Predicate {
        QString attribute;
        QVariant value;
    };
    struct SortDescriptor {
        QString attribute;
        bool ascending = true;
    };
    // The records of an entity (attributes by name, plus "rowId"); nothing
    // when the fetch fails or a name is unknown.
    std::optional<QList<QVariantMap>> selectFrom(const QString& entity,
                                                 const std::optional<Predicate>& where = {},
                                                 const QList<SortDescriptor>& orderBy = {});

    std::optional<Capture> captureWithCaptureID(const CardEntry& entry);
    // Creates or updates the capture of the entry. An empty cachePath counts
    // as not given.
    OptionalStorageError increaseCaptureWithCachePath(const QString& cachePath,
                                                      const CardEntry& entry);
    // Sorted by remotePath, descending; empty when the fetch fails.
    QList<Capture> allCapture();
    // Built from the store on first call, then kept in step by the capture
    // operations: new captures at the front, replaced ones in place.
    const QList<Capture>& allThumbArray();
    OptionalStorageError deleteCapture(const Capture& capture);
    OptionalStorageError cleanAllCapture();

    // Where a photo's copies are in the current cache layout.
    struct PhotoPaths {
        QString thumbPath;
        QString originalPath;
    };
    // The photo of the entry. With `current` paths that differ from the
    // stored ones the record takes them; the change is written with the next
    // save.
    std::optional<Photo> photoWithPhotoID(const CardEntry& entry,
                                          const std::optional<PhotoPaths>& current = std::nullopt);
    // An empty downloadPath keeps the one recorded.
    OptionalStorageError increasePhotoWithPath(const CardEntry& entry, const QString& thumbPath,
                                               const QString& photoPath,
                                               const QString& downloadPath = {});
    OptionalStorageError deletePhoto(const Photo& photo);

    // The newest card file seen from a camera (by its identity key), where
    // the next catch-up starts; nothing when this computer never saw the
    // camera. An empty entry is a starting point too (an empty card).
    StorageResult<std::optional<QString>> lastSeenEntry(const QString& camera);
    OptionalStorageError setLastSeenEntry(const QString& camera, const QString& entry);
    // Where a picture of a camera has got to; nothing when it was never seen.
    std::optional<CaptureProgress> captureProgress(const QString& camera, const QString& entry);
    // Creates or replaces the record of (camera, entry).
    OptionalStorageError setCaptureProgress(const CaptureProgress& progress);
    // The camera's pictures whose automatic download has not completed, the
    // one changed longest ago first (a file that failed again goes last).
    QList<CaptureProgress> pendingDownloads(const QString& camera);
    // The entries of the camera's pictures seen whose thumbnail never came.
    QStringList capturesWithoutThumbnail(const QString& camera);

    bool hasChanges() const { return !m_pendingPhotos.isEmpty(); }
    // Writes pending changes, if any.
    OptionalStorageError saveContext();

private:
    OptionalStorageError usable();
    OptionalStorageError migrate();
    // Runs body inside one transaction together with the pending changes.
    OptionalStorageError transaction(const std::function<OptionalStorageError()>& body);
    OptionalStorageError exec(QSqlQuery& query) const;
    // The end of a SELECT's rows: the statement reset, an error while reading
    // reported.
    OptionalStorageError endRead(QSqlQuery& query) const;
    // The statement prepared on first use and kept for the connection's
    // life: SQLite compiles each text once, not on every call.
    QSqlQuery& prepared(const QString& statement);
    // Where the entry's capture is in the thumbnail list, or -1.
    qsizetype thumbPosition(const QString& remotePath);
    // Updates the row (or inserts one when rowId is 0); the row's id.
    StorageResult<qint64> writeRow(const QString& entity, qint64 rowId, const QStringList& columns,
                                   const QVariantList& values);
    OptionalStorageError writePhoto(const Photo& photo);
    // One row, or all rows without an id, in a transaction of their own.
    OptionalStorageError deleteRows(const QString& entity, std::optional<qint64> rowId);
    StorageError failure(StorageError::Kind kind, const QString& what,
                         const QString& details) const;

    QString m_storePath;
    QString m_connection;
    QThread* m_thread = nullptr;
    bool m_open = false;
    std::optional<QList<Capture>> m_thumbs;
    // remotePath -> position key of the first thumbnail with it; a key less
    // m_thumbFront is the position. Prepending moves only the front; a removal
    // drops the index, rebuilt on the next lookup.
    std::optional<QHash<QString, qint64>> m_thumbIndex;
    qint64 m_thumbFront = 0;
    struct Statements;
    std::unique_ptr<Statements> m_statements;
    QHash<qint64, Photo> m_pendingPhotos;
};
