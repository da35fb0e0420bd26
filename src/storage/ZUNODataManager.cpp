/*
 * Keeps the catalogue of captures, photos and per-camera progress in an SQLite file. The store is
 * opened lazily: operations on records pass through usable(), which checks the thread and, on
 * first use, opens the connection and migrates the layout. Record writes run inside transaction(),
 * which also stores the photo path changes collected in m_pendingPhotos. Reads reuse compiled
 * statements from prepared() and close them with endRead(). The list in m_thumbs mirrors the
 * Capture table in memory and is updated after the matching commit, while m_thumbIndex finds a
 * path's place in it.
 */
#include "storage/ZUNODataManager.h"

#include "base/ZUNODefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <map>

namespace {

// The tables and columns selectFrom() accepts, and the order in which it reads them. A column
// added by a migration step has to be listed here too before selectFrom() returns it. CameraRecord
// and CaptureState are absent because their methods use statements of their own.
const QHash<QString, QStringList>& entityAttributes() {
    static const QHash<QString, QStringList> attributes{
        {QStringLiteral("Capture"),
         {QStringLiteral("captureID"), QStringLiteral("captureName"), QStringLiteral("localPath"),
          QStringLiteral("remotePath")}},
        {QStringLiteral("Photo"),
         {QStringLiteral("photoID"), QStringLiteral("photoName"), QStringLiteral("remotePath"),
          QStringLiteral("saveThumbPath"), QStringLiteral("saveOriginalPath"),
          QStringLiteral("saveCapturePath"), QStringLiteral("sort"),
          QStringLiteral("saveDownloadPath")}},
        {QStringLiteral("Propertie"), {QStringLiteral("title"), QStringLiteral("filename")}},
    };
    return attributes;
}

// Each step brings the store from the version before it to its own number.
const QList<QStringList>& migrationSteps() {
    // The position in the list is the version a step starts from: index 0 takes an empty store to
    // version 1. Stores already in use have run the earlier steps, so a layout change belongs in a
    // new step at the end. The list needs at least kSchemaVersion steps, as migrate() indexes it
    // up to there.
    static const QList<QStringList> steps{
        // 1: the first layout.
        {QStringLiteral("CREATE TABLE IF NOT EXISTS Capture (captureID TEXT, captureName TEXT, "
                        "localPath TEXT, remotePath TEXT)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS Photo (photoID TEXT, photoName TEXT, "
                        "remotePath TEXT, saveThumbPath TEXT, saveOriginalPath TEXT, "
                        "saveCapturePath TEXT, sort INTEGER)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS Propertie (title TEXT, filename TEXT)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS CaptureByID ON Capture (captureID)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS PhotoByID ON Photo (photoID)")},
        // 2: where a photo was saved in the download folder, which may be
        // another name than the card's (nothing there is replaced).
        {QStringLiteral("ALTER TABLE Photo ADD COLUMN saveDownloadPath TEXT")},
        // 3: what a catch-up after a drop needs: each camera's newest file
        // seen, and how far each of its pictures has come.
        {QStringLiteral("CREATE TABLE IF NOT EXISTS CameraRecord (camera TEXT PRIMARY KEY, "
                        "lastSeen TEXT)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS CaptureState (camera TEXT, captureID TEXT, "
                        "thumbnail INTEGER, downloaded INTEGER, downloadWanted INTEGER, "
                        "failure TEXT, PRIMARY KEY (camera, captureID))")},
    };
    return steps;
}

Capture captureFromRecord(const QVariantMap& r) {
    return Capture{r.value(QStringLiteral("rowId")).toLongLong(),
                   r.value(QStringLiteral("captureID")).toString(),
                   r.value(QStringLiteral("captureName")).toString(),
                   r.value(QStringLiteral("localPath")).toString(),
                   r.value(QStringLiteral("remotePath")).toString()};
}

// Fills the fields by position, so the order here has to follow the members of Photo.
Photo photoFromRecord(const QVariantMap& r) {
    Photo p{r.value(QStringLiteral("rowId")).toLongLong(),
            r.value(QStringLiteral("photoID")).toString(),
            r.value(QStringLiteral("photoName")).toString(),
            r.value(QStringLiteral("remotePath")).toString(),
            r.value(QStringLiteral("saveThumbPath")).toString(),
            r.value(QStringLiteral("saveOriginalPath")).toString(),
            r.value(QStringLiteral("saveCapturePath")).toString(),
            r.value(QStringLiteral("saveDownloadPath")).toString(),
            std::nullopt};
    // toLongLong() turns NULL into 0, which would look like a real sort value; the check keeps "no
    // value" apart from 0.
    const QVariant sort = r.value(QStringLiteral("sort"));
    if (sort.isValid() && !sort.isNull())
        p.sort = sort.toLongLong();
    return p;
}

// A null string becomes a typed null and is stored as NULL, while an empty but non-null string
// stays empty text. A lookup with NULL finds no row, since SQL's "=" is not true for NULL.
QVariant textValue(const QString& text) {
    return text.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

ZUNODataManager& ZUNODataManager::sharedInstance() {
    // Never destroyed: the SQL driver's globals may be gone at exit, and a
    // store in WAL mode needs no close to keep what it has committed.
    static auto* instance = new ZUNODataManager(defaultStorePath());
    return *instance;
}

// The result has the form <generic data folder>/<organization>/<application>/ZUNOCoreData.sqlite.
// The folders need not exist yet; open() creates them.
QString ZUNODataManager::defaultStorePath() {
    // The application's data folder, named explicitly so that every program
    // of the product (the CLI names itself differently) opens the same store.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("%1/%2/ZUNOCoreData.sqlite")
                      .arg(QString::fromLatin1(ZUNODefaults::kOrganizationName),
                           QString::fromLatin1(ZUNODefaults::kApplicationName)));
}

ZUNODataManager::ZUNODataManager(const QString& storePath)
    : m_storePath(storePath)
    // The GUI thread when there is an application, whoever asks first.
    , m_thread(QCoreApplication::instance() ? QCoreApplication::instance()->thread()
                                            : QThread::currentThread()) {
    // Qt keeps connection names for the whole process, and adding a name twice replaces the first
    // connection. The counter gives each manager its own: "ZUNOCoreData-0", then "ZUNOCoreData-1".
    static std::atomic<int> counter{0};
    m_connection = QStringLiteral("ZUNOCoreData-%1").arg(counter.fetch_add(1));
}

// Does not write m_pendingPhotos: path changes that have to last need a transaction, for instance
// through saveContext(), before the manager goes.
ZUNODataManager::~ZUNODataManager() {
    // Statements go before their connection.
    m_statements.reset();
    // A manager that was never opened has no connection to remove.
    if (QSqlDatabase::contains(m_connection)) {
        // The handle is a temporary that ends with this statement, so removeDatabase() below does
        // not find the connection still in use. Passing false keeps database() from opening the
        // store just to close it.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// Logs both texts but returns only `what`; the statement and the store path in `details` reach the
// log, not the caller.
StorageError ZUNODataManager::failure(StorageError::Kind kind, const QString& what,
                                      const QString& details) const {
    qWarning().noquote() << QStringLiteral("Unresolved error %1, %2").arg(what, details);
    return StorageError{kind, what};
}

// An empty result means success, so callers write "if (auto error = exec(query))". The reported
// kind is StoreFailed; open() replaces it where the whole store is unusable.
OptionalStorageError ZUNODataManager::exec(QSqlQuery& query) const {
    if (query.exec())
        return std::nullopt;
    return failure(
        StorageError::Kind::StoreFailed, query.lastError().text(),
        QStringLiteral("{statement = \"%1\"; store = \"%2\"}").arg(query.lastQuery(), m_storePath));
}

struct ZUNODataManager::Statements {
    // A map, so that a statement in use stays where it is while another is
    // prepared.
    std::map<QString, QSqlQuery> kept;
    // One slot shared by all failures: the next statement that fails to prepare overwrites it, so
    // a reference to it is good only for the immediate exec().
    QSqlQuery unprepared; // the last that failed to prepare
};

// Returns the compiled statement for this exact SQL text, compiling it on first use. Values
// therefore belong in "?" placeholders: written into the text, each new value would add another
// kept statement. Two callers with the same text share one query object, so a read has to be
// finished before that statement is run again.
QSqlQuery& ZUNODataManager::prepared(const QString& statement) {
    if (!m_statements)
        m_statements = std::make_unique<Statements>();
    if (const auto found = m_statements->kept.find(statement); found != m_statements->kept.end())
        return found->second;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Rows are read once from first to last, so Qt need not cache them for going back.
    query.setForwardOnly(true);
    // Not kept: prepared again next time, its error reported when it is run.
    if (!query.prepare(statement)) {
        m_statements->unprepared = std::move(query);
        return m_statements->unprepared;
    }
    return m_statements->kept.emplace(statement, std::move(query)).first->second;
}

// next() returns false both at the end of the rows and on an error, so the read loops cannot tell
// them apart; this check does. The error is copied first because finish() clears it.
OptionalStorageError ZUNODataManager::endRead(QSqlQuery& query) const {
    const QSqlError error = query.lastError();
    // Ends the read, so that a kept statement holds no snapshot of the store.
    query.finish();
    if (!error.isValid())
        return std::nullopt;
    return failure(StorageError::Kind::StoreFailed, error.text(),
                   QStringLiteral("{store = \"%1\"}").arg(m_storePath));
}

// Can be called again after a failure: m_open is set only at the very end, so the next call goes
// through all the steps once more. Once open, only the thread check is repeated.
OptionalStorageError ZUNODataManager::open() {
    // Checked before m_open, so that a call from another thread is refused even when the store is
    // already open. Qt allows a connection to be used only on the thread that created it, and the
    // members here have no lock.
    if (QThread::currentThread() != m_thread) {
        return failure(StorageError::Kind::WrongThread,
                       QStringLiteral("The catalogue was used off its own thread"),
                       QStringLiteral("{store = \"%1\"}").arg(m_storePath));
    }
    if (m_open)
        return std::nullopt;

    const auto unavailable = [&](const QString& what) {
        return failure(StorageError::Kind::StoreUnavailable, what,
                       QStringLiteral("{store = \"%1\"}").arg(m_storePath));
    };
    if (!QDir().mkpath(QFileInfo(m_storePath).absolutePath()))
        return unavailable(QStringLiteral("Cannot create the folder of the catalogue"));

    // An earlier attempt that failed leaves its connection registered under this name; it is taken
    // up again instead of being added a second time.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_storePath);
    if (!db.open())
        return unavailable(db.lastError().text());

    QSqlQuery query(db);
    // WAL with synchronous = NORMAL: a commit is durable against a crash of
    // the program (what a capture must survive); only a power cut may lose
    // the last commits, never the store's consistency. FULL would add a
    // flush to the disk on every capture.
    for (const char* pragma : {"PRAGMA busy_timeout = 5000", "PRAGMA journal_mode = WAL",
                               "PRAGMA synchronous = NORMAL"}) {
        query.prepare(QString::fromLatin1(pragma));
        if (auto error = exec(query)) {
            db.close();
            // exec() reports StoreFailed; here it means that the catalogue cannot be used at all,
            // so the kind changes and the text stays.
            return StorageError{StorageError::Kind::StoreUnavailable, error->description};
        }
    }
    // Runs before m_open is set, so migrate() must not use transaction(): that calls usable(),
    // which would come back into open() without end.
    if (auto error = migrate()) {
        db.close();
        return StorageError{StorageError::Kind::StoreUnavailable, error->description};
    }
    m_open = true;
    return std::nullopt;
}

// Brings the layout up to kSchemaVersion in one transaction. All steps and the new version number
// are committed together or not at all. This matters for the ALTER TABLE step, which would fail on
// a second run because its column would already exist.
OptionalStorageError ZUNODataManager::migrate() {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("PRAGMA user_version"));
    if (auto error = exec(query))
        return error;
    // SQLite reports 0 for a new file, so an empty store runs every step.
    const int version = query.next() ? query.value(0).toInt() : 0;
    query.finish();
    if (version == kSchemaVersion)
        return std::nullopt;
    // There are no steps backwards, so a store with a higher number is refused and left as it is
    // rather than written with a layout this program does not know.
    if (version > kSchemaVersion || version < 0) {
        return failure(
            StorageError::Kind::StoreUnavailable,
            QStringLiteral("The catalogue was written by a newer version (%1)").arg(version),
            QStringLiteral("{store = \"%1\"}").arg(m_storePath));
    }
    if (!db.transaction())
        return failure(StorageError::Kind::StoreUnavailable, db.lastError().text(),
                       QStringLiteral("{store = \"%1\"}").arg(m_storePath));
    // With kSchemaVersion at 3, a store at version 1 runs indexes 1 and 2, which add the download
    // column and then the two progress tables; index 0 is skipped.
    for (int step = version; step < kSchemaVersion; ++step) {
        for (const QString& statement : migrationSteps().at(step)) {
            query.prepare(statement);
            if (auto error = exec(query)) {
                db.rollback();
                return error;
            }
        }
    }
    query.prepare(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    if (auto error = exec(query)) {
        db.rollback();
        return error;
    }
    if (!db.commit()) {
        // Taken before the rollback, which may replace the connection's last error.
        const QString text = db.lastError().text();
        db.rollback();
        return failure(StorageError::Kind::StoreUnavailable, text,
                       QStringLiteral("{store = \"%1\"}").arg(m_storePath));
    }
    return std::nullopt;
}

// The gate in front of the operations on records. Despite the name, a returned value means that
// the store cannot be used; an empty one means go on.
OptionalStorageError ZUNODataManager::usable() {
    return open();
}

// Runs `body` between BEGIN and COMMIT and rolls back on the first error, which is returned.
// `body` must not call transaction() itself, as SQLite refuses a BEGIN inside another one. Changes
// to members made in `body` are not undone by a rollback, so callers update the in-memory lists
// only after this returns without an error.
OptionalStorageError
ZUNODataManager::transaction(const std::function<OptionalStorageError()>& body) {
    if (auto error = usable())
        return error;
    // Kept statements rather than QSqlDatabase::transaction(), which
    // compiles "BEGIN" and "COMMIT" afresh on every call.
    const auto rollback = [this] { prepared(QStringLiteral("ROLLBACK")).exec(); };
    if (auto error = exec(prepared(QStringLiteral("BEGIN"))))
        return error;
    // Pending path changes go along with whatever is written next, ahead of `body`. A body that
    // deletes or rewrites one of these photos therefore has the last word, but a pending photo
    // that cannot be written also stops the body from running.
    for (const Photo& photo : std::as_const(m_pendingPhotos)) {
        if (auto error = writePhoto(photo)) {
            rollback();
            return error;
        }
    }
    if (auto error = body()) {
        rollback();
        return error;
    }
    // A COMMIT that fails, for example because the store is busy, can leave the transaction open;
    // without the rollback the next BEGIN would fail.
    if (auto error = exec(prepared(QStringLiteral("COMMIT")))) {
        rollback();
        return error;
    }
    // Cleared only after the commit, so that changes from a rolled-back transaction are tried
    // again with the next one.
    m_pendingPhotos.clear();
    return std::nullopt;
}

// Returns nullopt when the store cannot be read or when the entity or an attribute is unknown; no
// matching rows give an empty list instead. For Capture sorted by remotePath descending, the text
// becomes "SELECT rowid, captureID, captureName, localPath, remotePath FROM Capture ORDER BY
// remotePath DESC, rowid ASC".
std::optional<QList<QVariantMap>>
ZUNODataManager::selectFrom(const QString& entity, const std::optional<Predicate>& where,
                            const QList<SortDescriptor>& orderBy) {
    if (usable())
        return std::nullopt;
    const auto attributes = entityAttributes().find(entity);
    if (attributes == entityAttributes().end())
        return std::nullopt;
    // Names cannot be bound as values and go into the SQL text, so only names from
    // entityAttributes() are let through.
    const auto known = [&](const QString& name) { return attributes->contains(name); };

    QString statement = QStringLiteral("SELECT rowid, %1 FROM %2")
                            .arg(attributes->join(QStringLiteral(", ")), entity);
    if (where) {
        if (!known(where->attribute))
            return std::nullopt;
        statement += QStringLiteral(" WHERE %1 = ?").arg(where->attribute);
    }
    QStringList order;
    for (const SortDescriptor& sort : orderBy) {
        if (!known(sort.attribute))
            return std::nullopt;
        order << sort.attribute +
                     (sort.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    // Equal keys keep the order in which they were stored.
    order << QStringLiteral("rowid ASC");
    statement += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));

    QSqlQuery& query = prepared(statement);
    if (where)
        query.addBindValue(where->value);
    if (exec(query))
        return std::nullopt;
    QList<QVariantMap> records;
    while (query.next()) {
        QVariantMap record;
        record.insert(QStringLiteral("rowId"), query.value(0));
        // Column 0 is the rowid, so attribute i is found in column i + 1.
        for (int i = 0; i < attributes->size(); ++i)
            record.insert(attributes->at(i), query.value(i + 1));
        records << record;
    }
    if (endRead(query))
        return std::nullopt;
    return records;
}

// Gives nullopt both when there is no such capture and when the read fails; a caller that has to
// tell them apart calls usable() first, which covers only a store that does not open.
std::optional<Capture> ZUNODataManager::captureWithCaptureID(const CardEntry& entry) {
    if (usable())
        return std::nullopt;
    // The first stored, as selectFrom orders equal keys; read by the index.
    QSqlQuery& query = prepared(
        QStringLiteral("SELECT rowid, captureID, captureName, localPath, remotePath FROM Capture "
                       "WHERE captureID = ? ORDER BY rowid ASC LIMIT 1"));
    query.addBindValue(textValue(entry.entry()));
    if (exec(query))
        return std::nullopt;
    std::optional<Capture> capture;
    if (query.next())
        capture = Capture{query.value(0).toLongLong(), query.value(1).toString(),
                          query.value(2).toString(), query.value(3).toString(),
                          query.value(4).toString()};
    // LIMIT 1 still leaves the statement active after its one row, so the read is ended here
    // whether or not a row was found.
    if (endRead(query))
        return std::nullopt;
    return capture;
}

// Sorted by remotePath from last to first, so IMG_0002 comes before IMG_0001 in the same folder. A
// failed read gives an empty list.
QList<Capture> ZUNODataManager::allCapture() {
    QList<Capture> captures;
    const auto records = selectFrom(QStringLiteral("Capture"), std::nullopt,
                                    {SortDescriptor{QStringLiteral("remotePath"), false}});
    if (records) {
        for (const QVariantMap& record : *records)
            captures << captureFromRecord(record);
    }
    return captures;
}

const QList<Capture>& ZUNODataManager::allThumbArray() {
    // The list is loaded on the first call that finds the store usable. When it does not open,
    // m_thumbs stays unset and a later call tries again.
    if (!m_thumbs && !usable()) {
        m_thumbs = allCapture();
        m_thumbIndex.reset();
        thumbPosition(QString()); // the index with the list, not on the next capture
    }
    static const QList<Capture> none;
    return m_thumbs ? *m_thumbs : none;
}

// Stores a capture, updating the row that already has this entry or inserting a new one, and then
// brings the thumbnail list into line. The list is touched only after the commit, so it does not
// show a capture whose write was rolled back.
OptionalStorageError ZUNODataManager::increaseCaptureWithCachePath(const QString& cachePath,
                                                                   const CardEntry& entry) {
    if (auto error = usable())
        return error;
    const QString& remotePath = entry.entry();
    Capture capture = captureWithCaptureID(entry).value_or(Capture{});
    // thumbPosition() reads m_thumbs without a check, so it is asked only when the list is loaded;
    // -1 leads to a new item at the front.
    const qsizetype position = m_thumbs && !cachePath.isEmpty() ? thumbPosition(remotePath) : -1;
    capture.captureID = remotePath;
    capture.captureName = entry.fileName();
    capture.localPath = cachePath;
    capture.remotePath = remotePath;

    auto error = transaction([&]() -> OptionalStorageError {
        const auto row = writeRow(QStringLiteral("Capture"), capture.rowId,
                                  {QStringLiteral("captureID"), QStringLiteral("captureName"),
                                   QStringLiteral("localPath"), QStringLiteral("remotePath")},
                                  {textValue(capture.captureID), textValue(capture.captureName),
                                   textValue(capture.localPath), textValue(capture.remotePath)});
        if (!row.ok())
            return row.error;
        // For an insert this is the new row's number; the copy kept in the list needs it so that
        // deleteCapture() can find it later.
        capture.rowId = *row.value;
        return std::nullopt;
    });
    if (error)
        return error;
    // When the list has not been loaded there is nothing to update: the first allThumbArray()
    // reads this capture from the store.
    if (m_thumbs) {
        if (position >= 0) {
            (*m_thumbs)[position] = capture;
        } else {
            // New captures go to the front whatever their path; the list is not sorted again until
            // it is next read from the store.
            m_thumbs->prepend(capture);
            if (m_thumbIndex) {
                // Moving the front down by one shifts all indexed positions at once, so a capture
                // does not have to rewrite the index. The front moves before the insert, so the
                // new item gets position 0.
                --m_thumbFront;
                // The new one is now the first with its path.
                m_thumbIndex->insert(remotePath, m_thumbFront);
            }
        }
    }
    return std::nullopt;
}

// Returns the place of a path in m_thumbs, or -1. The index holds numbers relative to
// m_thumbFront. For a list C, B, A it stores 0, 1, 2 with the front at 0; after D is prepended, D
// is stored as -1 and the front is -1. D is then at -1 - (-1) = 0 and A at 2 - (-1) = 3. m_thumbs
// has to be loaded before the call.
qsizetype ZUNODataManager::thumbPosition(const QString& remotePath) {
    if (!m_thumbIndex) {
        m_thumbIndex.emplace();
        m_thumbIndex->reserve(m_thumbs->size());
        m_thumbFront = 0;
        // Back to front, so that the first of equal paths is the one kept.
        for (qsizetype i = m_thumbs->size() - 1; i >= 0; --i)
            m_thumbIndex->insert(m_thumbs->at(i).remotePath, i);
    }
    const auto found = m_thumbIndex->constFind(remotePath);
    return found == m_thumbIndex->constEnd() ? -1 : qsizetype(*found - m_thumbFront);
}

OptionalStorageError ZUNODataManager::deleteCapture(const Capture& capture) {
    auto error = deleteRows(QStringLiteral("Capture"), capture.rowId);
    if (error)
        return error;
    // Removing an item moves those behind it, which a single front offset cannot express, so the
    // index is dropped and thumbPosition() rebuilds it when next asked.
    if (m_thumbs && m_thumbs->removeIf([&](const Capture& c) { return c.rowId == capture.rowId; }))
        m_thumbIndex.reset();
    return std::nullopt;
}

// Empties the Capture table only; the photos and the progress records of the cameras stay. A
// loaded list becomes empty but remains loaded, so it is not read again.
OptionalStorageError ZUNODataManager::cleanAllCapture() {
    auto error = deleteRows(QStringLiteral("Capture"), std::nullopt);
    if (error)
        return error;
    if (m_thumbs)
        m_thumbs->clear();
    m_thumbIndex.reset();
    return std::nullopt;
}

// Looks up a photo and, when `current` is given, moves its cache paths to that layout. The new
// paths are returned at once but only noted in m_pendingPhotos, so a lookup costs no write; the
// next transaction stores them. A failed read and an unknown photo both give nullopt.
std::optional<Photo> ZUNODataManager::photoWithPhotoID(const CardEntry& entry,
                                                       const std::optional<PhotoPaths>& current) {
    const auto records =
        selectFrom(QStringLiteral("Photo"), Predicate{QStringLiteral("photoID"), entry.entry()});
    if (!records || records->isEmpty())
        return std::nullopt;
    Photo photo = photoFromRecord(records->first());
    // A pending change is newer than the row just read, so it takes its place.
    if (const auto pending = m_pendingPhotos.constFind(photo.rowId);
        pending != m_pendingPhotos.constEnd())
        photo = *pending;

    // Records follow the current cache layout; a picture only saved into
    // the download folder stays without a cache copy.
    const QString original =
        !current || photo.saveOriginalPath.isEmpty() ? QString() : current->originalPath;
    // QString treats null and empty as equal, so a photo without a cache copy is not marked as
    // changed merely because `original` is null.
    if (current &&
        (photo.saveThumbPath != current->thumbPath || photo.saveOriginalPath != original)) {
        photo.saveThumbPath = current->thumbPath;
        photo.saveOriginalPath = original;
        m_pendingPhotos.insert(photo.rowId, photo);
    }
    return photo;
}

// Updates the row when rowId is set, inserts when it is 0, and returns the row's number in both
// cases. `columns` and `values` must match in length and order. For columns a and b the texts are
// "UPDATE T SET a = ?, b = ? WHERE rowid = ?" and "INSERT INTO T (a, b) VALUES (?, ?)". It opens
// no transaction; the caller provides one.
StorageResult<qint64> ZUNODataManager::writeRow(const QString& entity, qint64 rowId,
                                                const QStringList& columns,
                                                const QVariantList& values) {
    // Entity and column names are the catalogue's own constants.
    QString statement;
    if (rowId != 0) {
        statement = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                        .arg(entity, columns.join(QStringLiteral(" = ?, ")));
    } else {
        const QStringList marks(columns.size(), QStringLiteral("?"));
        statement =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(entity, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    QSqlQuery& query = prepared(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    // The rowid's placeholder is the last in the UPDATE, so it is bound after all the column
    // values.
    if (rowId != 0)
        query.addBindValue(rowId);
    if (auto error = exec(query))
        return StorageResult<qint64>::failure(*error);
    return StorageResult<qint64>::success(rowId != 0 ? rowId : query.lastInsertId().toLongLong());
}

// Leaves out saveCapturePath and sort, so an update keeps what the row has in them and an insert
// leaves them NULL.
OptionalStorageError ZUNODataManager::writePhoto(const Photo& photo) {
    return writeRow(QStringLiteral("Photo"), photo.rowId,
                    {QStringLiteral("photoID"), QStringLiteral("photoName"),
                     QStringLiteral("remotePath"), QStringLiteral("saveThumbPath"),
                     QStringLiteral("saveOriginalPath"), QStringLiteral("saveDownloadPath")},
                    {textValue(photo.photoID), textValue(photo.photoName),
                     textValue(photo.remotePath), textValue(photo.saveThumbPath),
                     textValue(photo.saveOriginalPath), textValue(photo.saveDownloadPath)})
        .error;
}

// Without a rowId the whole table is emptied; with one, at most that row goes. A number that
// matches no row is not an error.
OptionalStorageError ZUNODataManager::deleteRows(const QString& entity,
                                                 std::optional<qint64> rowId) {
    return transaction([&]() -> OptionalStorageError {
        QSqlQuery& query = prepared(QStringLiteral("DELETE FROM %1").arg(entity) +
                                    (rowId ? QStringLiteral(" WHERE rowid = ?") : QString()));
        if (rowId)
            query.addBindValue(*rowId);
        return exec(query);
    });
}

// Stores the paths of a photo, updating its row if the entry is already known. The lookup passes
// no current layout, since the thumbnail and original paths are overwritten here in any case.
OptionalStorageError ZUNODataManager::increasePhotoWithPath(const CardEntry& entry,
                                                            const QString& thumbPath,
                                                            const QString& photoPath,
                                                            const QString& downloadPath) {
    if (auto error = usable())
        return error;
    Photo photo = photoWithPhotoID(entry).value_or(Photo{});
    photo.photoID = entry.entry();
    photo.photoName = entry.fileName();
    photo.remotePath = entry.entry();
    photo.saveThumbPath = thumbPath;
    photo.saveOriginalPath = photoPath;
    // An empty downloadPath means "no new copy": the path recorded earlier is kept, while an empty
    // thumbPath or photoPath does replace the old value.
    if (!downloadPath.isEmpty())
        photo.saveDownloadPath = downloadPath;
    // `photo` already contains any pending change, because the lookup returned it; left in place,
    // the older version would be written first in the same transaction.
    m_pendingPhotos.remove(photo.rowId);
    return transaction([&] { return writePhoto(photo); });
}

OptionalStorageError ZUNODataManager::deletePhoto(const Photo& photo) {
    // Taken out first, since transaction() would otherwise write the photo just before deleting
    // it. take() returns a default Photo when nothing was pending, recognisable by its null
    // photoID.
    const auto pending = m_pendingPhotos.take(photo.rowId);
    auto error = deleteRows(QStringLiteral("Photo"), photo.rowId);
    // The row is still there after a failed delete, so its pending change goes back to wait for
    // the next transaction.
    if (error && photo.rowId != 0 && !pending.photoID.isNull())
        m_pendingPhotos.insert(photo.rowId, pending);
    return error;
}

// Writes the pending photo changes through a transaction with an empty body. With nothing to write
// it still opens the store, so the caller learns of one that cannot be used.
OptionalStorageError ZUNODataManager::saveContext() {
    if (!hasChanges())
        return usable();
    return transaction([] { return OptionalStorageError{}; });
}

// Has three outcomes: an error, success without a value for a camera not recorded yet, and success
// with the entry, which may be empty text.
StorageResult<std::optional<QString>> ZUNODataManager::lastSeenEntry(const QString& camera) {
    using Result = StorageResult<std::optional<QString>>;
    if (auto error = usable())
        return Result::failure(*error);
    QSqlQuery& query =
        prepared(QStringLiteral("SELECT lastSeen FROM CameraRecord WHERE camera = ?"));
    query.addBindValue(textValue(camera));
    if (auto error = exec(query))
        return Result::failure(*error);
    std::optional<QString> seen;
    if (query.next())
        seen = query.value(0).toString();
    if (auto error = endRead(query))
        return Result::failure(*error);
    return Result::success(seen);
}

// The camera is the primary key, so a second call for it replaces the earlier entry instead of
// adding a row.
OptionalStorageError ZUNODataManager::setLastSeenEntry(const QString& camera,
                                                       const QString& entry) {
    return transaction([&] {
        QSqlQuery& query = prepared(
            QStringLiteral("INSERT OR REPLACE INTO CameraRecord (camera, lastSeen) VALUES (?, ?)"));
        query.addBindValue(textValue(camera));
        // Never NULL: an empty card's starting point is an empty entry.
        query.addBindValue(entry.isNull() ? QStringLiteral("") : entry);
        return exec(query);
    });
}

namespace {

// Reads by column number, so the SELECTs in captureProgress() and pendingDownloads() have to list
// the six columns in this same order.
CaptureProgress progressFromQuery(const QSqlQuery& query) {
    CaptureProgress progress;
    progress.camera = query.value(0).toString();
    progress.entry = query.value(1).toString();
    progress.thumbnail = query.value(2).toBool();
    progress.downloaded = query.value(3).toBool();
    progress.downloadWanted = query.value(4).toBool();
    progress.failure = query.value(5).toString();
    return progress;
}

} // namespace

// Gives nullopt both for a file without a record and for a failed read.
std::optional<CaptureProgress> ZUNODataManager::captureProgress(const QString& camera,
                                                                const QString& entry) {
    if (usable())
        return std::nullopt;
    QSqlQuery& query = prepared(QStringLiteral(
        "SELECT camera, captureID, thumbnail, downloaded, downloadWanted, failure FROM "
        "CaptureState WHERE camera = ? AND captureID = ?"));
    query.addBindValue(textValue(camera));
    query.addBindValue(textValue(entry));
    if (exec(query))
        return std::nullopt;
    std::optional<CaptureProgress> progress;
    if (query.next())
        progress = progressFromQuery(query);
    if (endRead(query))
        return std::nullopt;
    return progress;
}

// Replaces the whole record for this camera and entry, so `progress` has to be complete: a caller
// that changes one flag starts from the record captureProgress() returns, or the other fields are
// overwritten.
OptionalStorageError ZUNODataManager::setCaptureProgress(const CaptureProgress& progress) {
    return transaction([&] {
        QSqlQuery& query = prepared(
            QStringLiteral("INSERT OR REPLACE INTO CaptureState (camera, captureID, thumbnail, "
                           "downloaded, downloadWanted, failure) VALUES (?, ?, ?, ?, ?, ?)"));
        query.addBindValue(textValue(progress.camera));
        query.addBindValue(textValue(progress.entry));
        // The flags are stored as 1 and 0, the values that the conditions in pendingDownloads()
        // and capturesWithoutThumbnail() compare with.
        query.addBindValue(progress.thumbnail ? 1 : 0);
        query.addBindValue(progress.downloaded ? 1 : 0);
        query.addBindValue(progress.downloadWanted ? 1 : 0);
        query.addBindValue(textValue(progress.failure));
        return exec(query);
    });
}

// Lists the files whose download is wanted but not done. If A, B and C are waiting and A is saved
// again with a failure, the order becomes B, C, A.
QList<CaptureProgress> ZUNODataManager::pendingDownloads(const QString& camera) {
    QList<CaptureProgress> pending;
    if (usable())
        return pending;
    // INSERT OR REPLACE gives a replaced record a new rowid: the order is
    // that of the last change, so a file that failed again goes last.
    QSqlQuery& query = prepared(QStringLiteral(
        "SELECT camera, captureID, thumbnail, downloaded, downloadWanted, failure FROM "
        "CaptureState WHERE camera = ? AND downloadWanted = 1 AND "
        "downloaded = 0 ORDER BY rowid ASC"));
    query.addBindValue(textValue(camera));
    if (exec(query))
        return pending;
    while (query.next())
        pending << progressFromQuery(query);
    // A read that broke off gives an empty list, not the part read so far, which would look
    // complete.
    if (endRead(query))
        return {};
    return pending;
}

// Returns the entries in the order of their last change, as in pendingDownloads(). An empty list
// may also mean that the read failed.
QStringList ZUNODataManager::capturesWithoutThumbnail(const QString& camera) {
    QStringList entries;
    if (usable())
        return entries;
    QSqlQuery& query = prepared(QStringLiteral("SELECT captureID FROM CaptureState WHERE camera = "
                                               "? AND thumbnail = 0 ORDER BY rowid ASC"));
    query.addBindValue(textValue(camera));
    if (exec(query))
        return entries;
    while (query.next())
        entries << query.value(0).toString();
    if (endRead(query))
        return {};
    return entries;
}
