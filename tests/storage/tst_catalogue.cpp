/*
 * Checks the SQLite catalogue of captures and photos, and that it agrees with the picture files in
 * the caches. Most tests open a ZUNODataManager on a new store file, change it through its
 * methods, and then check the result through the same manager, a reopened one, or RawStore's
 * separate connection. The file manager tests add cached files and reconcile them with the
 * records. The last two tests run writer programs as child processes, kill them, and check that
 * everything they confirmed is still recorded. initTestCase() calls isolateUserStores() before any
 * test touches a store or cache.
 */
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "storage/AtomicFile.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// The number comes plain before the comma and padded to four digits in the file name: entry(5) is
// "5,/DCIM/100CANON/IMG_0005.JPG". The tests below expect this whole string both as the captureID
// and as the remotePath of a record.
QString entry(int n) {
    return QStringLiteral("%1,/DCIM/100CANON/IMG_%2.JPG").arg(n).arg(n, 4, 10, QChar(u'0'));
}

CardEntry card(int n) {
    return CardEntry::fromBox(entry(n));
}

// The order of the list is kept, so comparing the result checks the sorting as well as the
// content.
QStringList remotePaths(const QList<Capture>& captures) {
    QStringList paths;
    for (const Capture& c : captures)
        paths << c.remotePath;
    return paths;
}

// Reads a store with a connection of its own.
class RawStore {
public:
    // Qt registers connections by name for the whole program, and adding a name that exists
    // replaces the earlier connection. The random m_name keeps this one apart from other RawStore
    // objects and from the manager's own connection.
    explicit RawStore(const QString& path) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~RawStore() {
        m_db.close();
        // The member has to let go of the connection before removeDatabase(), because Qt warns
        // when a connection is removed while a QSqlDatabase still refers to it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Returns the first column of the first row, or a null QVariant when the statement fails or
    // yields no row. Tests also use it to run CREATE and INSERT statements, where null is the
    // normal result.
    QVariant scalar(const QString& statement) {
        QSqlQuery query(m_db);
        if (!query.exec(statement) || !query.next())
            return QVariant();
        return query.value(0);
    }
    // A failed statement gives an empty list, the same as one without rows. The index picks the
    // column, for instance 3 for the detail text of EXPLAIN QUERY PLAN.
    QStringList column(const QString& statement, int index = 0) {
        QSqlQuery query(m_db);
        QStringList values;
        if (query.exec(statement)) {
            while (query.next())
                values << query.value(index).toString();
        }
        return values;
    }

private:
    QString m_name = QStringLiteral("raw-%1").arg(QRandomGenerator::global()->generate());
    QSqlDatabase m_db;
};

// The cache folders of every device under the Pictures folder.
QString cacheRoot() {
    return QDir::home().filePath(QStringLiteral("Pictures/.ZunoRemote"));
}

// Looks for the named cache in each device folder, so files left under another camera model are
// found too. Hidden files are included so that leftovers such as ".zuno-1-left.tmp" count as files
// without a record.
QStringList filesIn(const QString& cache) {
    QStringList files;
    const QDir root(cacheRoot());
    for (const QString& device : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir folder(root.filePath(device + u'/' + cache));
        for (const QString& name :
             folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            files << folder.filePath(name);
    }
    return files;
}

// Every file of the photo and capture caches with its record, and every
// record with its file; what disagrees.
QStringList disagreements(ZUNODataManager& catalogue) {
    QStringList found;
    QSet<QString> captured;
    for (const Capture& capture : catalogue.allCapture()) {
        captured.insert(capture.localPath);
        if (!QFileInfo(capture.localPath).isFile())
            found << QStringLiteral("capture record without its file: ") + capture.captureID;
    }
    QSet<QString> photographed;
    const QList<QVariantMap> photos =
        catalogue.selectFrom(QStringLiteral("Photo")).value_or(QList<QVariantMap>());
    for (const QVariantMap& row : photos) {
        const QString file = row.value(QStringLiteral("saveOriginalPath")).toString();
        photographed.insert(file);
        if (!QFileInfo(file).isFile())
            found << QStringLiteral("photo record without its file: ") +
                         row.value(QStringLiteral("photoID")).toString();
    }
    for (const QString& file : filesIn(ZUNOFileManager::getCaptureCacheFolderName()))
        if (!captured.contains(file))
            found << QStringLiteral("capture file without a record: ") + file;
    for (const QString& file : filesIn(ZUNOFileManager::getPhotoFolderName()))
        if (!photographed.contains(file))
            found << QStringLiteral("photo file without a record: ") + file;
    return found;
}

// Has to be called just before the call that will warn. Each use absorbs one matching warning, and
// Qt Test fails the test function if the warning never comes, so this also checks that the error
// was logged.
void expectUnresolvedError() {
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unresolved error ")));
}

} // namespace

class CatalogueTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up on each request for a path, giving store1.sqlite, store2.sqlite and so on, so no
    // test meets the store of another.
    int m_stores = 0;
    QString freshPath() { return m_dir.filePath(QStringLiteral("store%1.sqlite").arg(++m_stores)); }

private slots:
    void initTestCase() {
        isolateUserStores();
        // The same store whatever the program calls itself.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(data.startsWith(QDir::homePath() + u'/'));
        QCOMPARE(ZUNODataManager::defaultStorePath(),
                 data + QStringLiteral("/ZUNO/ZUNO Remote/ZUNOCoreData.sqlite"));
        QVERIFY(m_dir.isValid());
    }

    void layoutAndJournal() {
        const QString path = freshPath();
        {
            ZUNODataManager catalogue(path);
            // The manager's changing calls return an optional error, so a negated call means
            // success here and throughout the tests.
            QVERIFY(!catalogue.open());
        }
        // The manager has been closed by the end of the block above, so this connection sees what
        // the file itself keeps: both the WAL mode and user_version are stored in the database.
        RawStore raw(path);
        QCOMPARE(raw.scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
        QCOMPARE(raw.scalar("PRAGMA user_version").toInt(), ZUNODataManager::kSchemaVersion);
        QCOMPARE(raw.column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
                 (QStringList{"CameraRecord", "Capture", "CaptureState", "Photo", "Propertie"}));
        // SQLite describes each step of the plan in column 3. A lookup through an index says
        // "USING INDEX" there, while a scan of the whole table doesn't, so the test fails if the
        // index on the ID is lost.
        const QString plan = raw.column("EXPLAIN QUERY PLAN SELECT * FROM Capture WHERE "
                                        "captureID = 'x'",
                                        3)
                                 .join(u' ');
        QVERIFY2(plan.contains(QStringLiteral("USING INDEX")), qPrintable(plan));
        QVERIFY(raw.column("EXPLAIN QUERY PLAN SELECT * FROM Photo WHERE photoID = 'x'", 3)
                    .join(u' ')
                    .contains(QStringLiteral("USING INDEX")));
    }

    // Captures go in as 1, 3, 2 and the first call of allThumbArray() gives 3, 2, 1. From then on
    // the list is changed in step with each save rather than sorted again, which is why 0 ends up
    // at the front although it would sort last.
    void capturesAndThumbnailList() {
        ZUNODataManager catalogue(freshPath());
        QVERIFY(!catalogue.increaseCaptureWithCachePath("/c/1", card(1)));
        QVERIFY(!catalogue.increaseCaptureWithCachePath("/c/3", card(3)));
        QVERIFY(!catalogue.increaseCaptureWithCachePath("/c/2", card(2)));
        // Built from the store, remote paths descending.
        QCOMPARE(remotePaths(catalogue.allThumbArray()),
                 (QStringList{entry(3), entry(2), entry(1)}));

        // A new capture goes to the front; a repeated one is replaced in place.
        QVERIFY(!catalogue.increaseCaptureWithCachePath("/c/0", card(0)));
        QVERIFY(!catalogue.increaseCaptureWithCachePath("/c/2b", card(2)));
        QCOMPARE(remotePaths(catalogue.allThumbArray()),
                 (QStringList{entry(0), entry(3), entry(2), entry(1)}));
        QCOMPARE(catalogue.allThumbArray().at(2).localPath, QStringLiteral("/c/2b"));
        // Five saves leave four records, since the second save of 2 replaced the first one.
        QCOMPARE(catalogue.allCapture().size(), 4);

        const auto two = catalogue.captureWithCaptureID(card(2));
        QVERIFY(two);
        QCOMPARE(two->localPath, QStringLiteral("/c/2b"));
        QCOMPARE(two->captureName, QStringLiteral("IMG_0002.JPG"));
        QCOMPARE(two->captureID, entry(2));

        QVERIFY(!catalogue.deleteCapture(*two));
        QVERIFY(!catalogue.captureWithCaptureID(card(2)));
        QCOMPARE(remotePaths(catalogue.allThumbArray()),
                 (QStringList{entry(0), entry(3), entry(1)}));
        // Still replaced in place once a removal has shifted the others.
        QVERIFY(!catalogue.increaseCaptureWithCachePath("/c/1b", card(1)));
        QCOMPARE(remotePaths(catalogue.allThumbArray()),
                 (QStringList{entry(0), entry(3), entry(1)}));
        QCOMPARE(catalogue.allThumbArray().at(2).localPath, QStringLiteral("/c/1b"));

        // Clearing has to empty both the table and the list kept in memory.
        QVERIFY(!catalogue.cleanAllCapture());
        QVERIFY(catalogue.allThumbArray().isEmpty());
        QVERIFY(catalogue.allCapture().isEmpty());
    }

    void lookupsCreateNothing() {
        ZUNODataManager catalogue(freshPath());
        QVERIFY(!catalogue.captureWithCaptureID(card(9)));
        QVERIFY(!catalogue.photoWithPhotoID(card(9)));
        QVERIFY(catalogue.allCapture().isEmpty());
        // Selecting from an empty table gives a present but empty list. A missing value is kept
        // for refused or failed queries, as the next test shows.
        QCOMPARE(catalogue.selectFrom("Photo")->size(), 0);
    }

    void selectIsBoundAndChecked() {
        ZUNODataManager catalogue(freshPath());
        QVERIFY(!catalogue.increaseCaptureWithCachePath("/c/1", card(1)));
        using P = ZUNODataManager::Predicate;
        // Table and column names can't be bound as SQL parameters, so each name is checked
        // instead. A name with more SQL behind it is refused for the table, for the predicate and
        // for the sort column.
        QVERIFY(!catalogue.selectFrom("Capture; DROP TABLE Capture"));
        QVERIFY(!catalogue.selectFrom("Capture", P{"captureID = captureID --", entry(1)}));
        QVERIFY(!catalogue.selectFrom("Capture", std::nullopt, {{"rowid; DROP", true}}));
        // The value is bound, so its quotes are plain text: it matches no row instead of making
        // the condition true for all of them.
        QCOMPARE(catalogue.selectFrom("Capture", P{"captureID", "x' OR '1'='1"})->size(), 0);
        const auto found = catalogue.selectFrom("Capture", P{"captureID", entry(1)});
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->first().value("localPath").toString(), QStringLiteral("/c/1"));
        QCOMPARE(catalogue.allCapture().size(), 1);
    }

    void photos() {
        const QString path = freshPath();
        {
            ZUNODataManager catalogue(path);
            // Storing the same photo twice has to leave one row, not two.
            QVERIFY(!catalogue.increasePhotoWithPath(card(5), "/old/thumb", "/old/original"));
            QVERIFY(!catalogue.increasePhotoWithPath(card(5), "/old/thumb", "/old/original"));
            QCOMPARE(catalogue.selectFrom("Photo")->size(), 1);
            const auto plain = catalogue.photoWithPhotoID(card(5));
            QCOMPARE(plain->saveThumbPath, QStringLiteral("/old/thumb"));
            // A lookup without paths only reads and leaves nothing to save.
            QVERIFY(!catalogue.hasChanges());

            // Lookups follow the paths the file manager passes in; written
            // with the next save.
            const auto photo = catalogue.photoWithPhotoID(
                card(5), ZUNODataManager::PhotoPaths{"/now/thumb", "/now/original"});
            QVERIFY(photo);
            QCOMPARE(photo->saveThumbPath, QStringLiteral("/now/thumb"));
            QCOMPARE(photo->saveOriginalPath, QStringLiteral("/now/original"));
            QCOMPARE(photo->photoName, QStringLiteral("IMG_0005.JPG"));
            QCOMPARE(catalogue.photoWithPhotoID(card(5))->saveThumbPath,
                     QStringLiteral("/now/thumb"));
            QVERIFY(catalogue.hasChanges());
            QVERIFY(!catalogue.saveContext());
            QVERIFY(!catalogue.hasChanges());
        }
        // A second manager on the same file proves that the new path was written and not just held
        // in memory.
        ZUNODataManager reopened(path);
        const auto stored = reopened.selectFrom("Photo");
        QCOMPARE(stored->size(), 1);
        QCOMPARE(stored->first().value("saveThumbPath").toString(), QStringLiteral("/now/thumb"));
        // These paths equal the stored ones, so the lookup must not mark anything as changed;
        // otherwise each plain lookup would cause a write.
        const auto photo = reopened.photoWithPhotoID(
            card(5), ZUNODataManager::PhotoPaths{"/now/thumb", "/now/original"});
        QVERIFY(!reopened.hasChanges());
        QVERIFY(!reopened.deletePhoto(*photo));
        QVERIFY(!reopened.photoWithPhotoID(card(5)));
    }

    void recordsSurviveReopening() {
        const QString path = freshPath();
        {
            ZUNODataManager catalogue(path);
            QVERIFY(!catalogue.increaseCaptureWithCachePath("/c/7", card(7)));
        }
        // The new manager has no list in memory yet, so the thumbnail list has to come from the
        // store.
        ZUNODataManager again(path);
        QCOMPARE(remotePaths(again.allThumbArray()), QStringList{entry(7)});
    }

    void versions() {
        // A store without a version (as made before versions were kept) is
        // brought up to date.
        const QString old = freshPath();
        {
            // SQLite reads the version of such a store as 0. It has the Capture table only, so the
            // photo saved further down works only if open() added what was missing while keeping
            // the old row.
            RawStore raw(old);
            raw.scalar("CREATE TABLE Capture (captureID TEXT, captureName TEXT, localPath "
                       "TEXT, remotePath TEXT)");
            raw.scalar(
                QStringLiteral("INSERT INTO Capture VALUES ('%1', 'n', '/c', '%1')").arg(entry(1)));
        }
        {
            ZUNODataManager catalogue(old);
            QVERIFY(!catalogue.open());
            QVERIFY(catalogue.captureWithCaptureID(card(1)));
            QVERIFY(!catalogue.increasePhotoWithPath(card(1), "/t", "/o"));
        }
        QCOMPARE(RawStore(old).scalar("PRAGMA user_version").toInt(),
                 ZUNODataManager::kSchemaVersion);

        // A newer store is left alone.
        const QString newer = freshPath();
        // The temporary RawStore creates the file and is gone at the end of the statement, before
        // the manager opens it.
        RawStore(newer).scalar("PRAGMA user_version = 99");
        ZUNODataManager catalogue(newer);
        expectUnresolvedError();
        const auto error = catalogue.open();
        QVERIFY(error);
        QCOMPARE(error->kind, StorageError::Kind::StoreUnavailable);
        // The number has to be untouched: writing the lower version into it would make the store
        // look like one this code understands.
        QCOMPARE(RawStore(newer).scalar("PRAGMA user_version").toInt(), 99);
    }

    void todaysStoreKeepsWorking() {
        // A store as the previous version wrote it, with its records.
        const QString path = freshPath();
        {
            // This store has version 2 and lacks the CameraRecord and CaptureState tables that
            // layoutAndJournal() finds in a new one. The two rows use "%1" twice, so the single
            // argument fills both the ID and the remote path.
            RawStore raw(path);
            for (const char* statement :
                 {"CREATE TABLE Capture (captureID TEXT, captureName TEXT, localPath TEXT, "
                  "remotePath TEXT)",
                  "CREATE TABLE Photo (photoID TEXT, photoName TEXT, remotePath TEXT, "
                  "saveThumbPath TEXT, saveOriginalPath TEXT, saveCapturePath TEXT, sort "
                  "INTEGER, saveDownloadPath TEXT)",
                  "CREATE TABLE Propertie (title TEXT, filename TEXT)",
                  "CREATE INDEX CaptureByID ON Capture (captureID)",
                  "CREATE INDEX PhotoByID ON Photo (photoID)", "PRAGMA user_version = 2"})
                raw.scalar(QString::fromLatin1(statement));
            raw.scalar(QStringLiteral("INSERT INTO Capture VALUES ('%1', 'IMG_0004.JPG', '/c/4', "
                                      "'%1')")
                           .arg(entry(4)));
            raw.scalar(QStringLiteral("INSERT INTO Photo VALUES ('%1', 'n', '%1', '/t', '/o', "
                                      "NULL, NULL, '/d/IMG_0004.JPG')")
                           .arg(entry(4)));
        }
        ZUNODataManager catalogue(path);
        QVERIFY(!catalogue.open());
        QCOMPARE(remotePaths(catalogue.allThumbArray()), QStringList{entry(4)});
        QCOMPARE(catalogue.photoWithPhotoID(card(4))->saveDownloadPath,
                 QStringLiteral("/d/IMG_0004.JPG"));
        // A camera never seen is a successful read with nothing in it: the outer optional has a
        // value and the inner one is empty.
        QVERIFY(!catalogue.lastSeenEntry(QStringLiteral("serial:1")).value->has_value());
        QVERIFY(!catalogue.setLastSeenEntry(QStringLiteral("serial:1"), entry(4)));
        QCOMPARE(RawStore(path).scalar("PRAGMA user_version").toInt(),
                 ZUNODataManager::kSchemaVersion);
    }

    void catchUpRecords() {
        ZUNODataManager catalogue(freshPath());
        const QString a = QStringLiteral("serial:A");
        const QString b = QStringLiteral("model:Canon EOS 80D");
        // Never seen, an empty card's starting point, a file: three answers.
        QVERIFY(!catalogue.lastSeenEntry(a).value->has_value());
        QVERIFY(!catalogue.setLastSeenEntry(a, QString()));
        QVERIFY(catalogue.lastSeenEntry(a).value->has_value());
        QVERIFY(catalogue.lastSeenEntry(a).value->value().isEmpty());
        QVERIFY(!catalogue.setLastSeenEntry(a, entry(9)));
        QVERIFY(!catalogue.setLastSeenEntry(b, entry(2)));
        // Each camera key keeps its own last entry, and a later save for the same key replaces the
        // earlier one.
        QCOMPARE(*catalogue.lastSeenEntry(a).value, entry(9));
        QCOMPARE(*catalogue.lastSeenEntry(b).value, entry(2));

        QVERIFY(!catalogue.captureProgress(a, entry(10)));
        for (int n : {10, 11, 12})
            QVERIFY(!catalogue.setCaptureProgress({a, entry(n), false, false, true, {}}));
        // Judging by the lists below, the three flags tell whether the thumbnail is there, whether
        // the picture is downloaded and whether a download is wanted. Entry 13 has its thumbnail
        // and wants no download, so neither list names it.
        QVERIFY(!catalogue.setCaptureProgress({a, entry(13), true, false, false, {}}));
        QVERIFY(!catalogue.setCaptureProgress({b, entry(10), true, false, true, {}}));
        // Downloaded; failed, so it goes behind the others.
        QVERIFY(!catalogue.setCaptureProgress({a, entry(11), false, true, true, {}}));
        QVERIFY(!catalogue.setCaptureProgress({a, entry(10), true, false, true, "Disk full"}));

        QStringList pending;
        for (const CaptureProgress& p : catalogue.pendingDownloads(a))
            pending << p.entry;
        // 11 is downloaded and 13 isn't wanted, which leaves 12 and 10. 10 was saved first but
        // saved again after its failure, so it now stands behind 12. The record of b for the same
        // entry 10 doesn't show up here.
        QCOMPARE(pending, (QStringList{entry(12), entry(10)}));
        const auto failed = catalogue.captureProgress(a, entry(10));
        QVERIFY(failed);
        QCOMPARE(*failed, (CaptureProgress{a, entry(10), true, false, true, "Disk full"}));
        // Downloaded with its thumbnail missing: the strip still wants it.
        QCOMPARE(catalogue.capturesWithoutThumbnail(a), (QStringList{entry(12), entry(11)}));
        QCOMPARE(catalogue.pendingDownloads(b).size(), 1);
        QVERIFY(catalogue.pendingDownloads(QStringLiteral("serial:other")).isEmpty());
    }

    void unavailableStoreReportsErrors_data() {
        QTest::addColumn<QByteArray>("content"); // what sits at the store's folder
        QTest::newRow("folder is a file") << QByteArray("file");
        QTest::newRow("store is garbage") << QByteArray("garbage");
    }

    void unavailableStoreReportsErrors() {
        QFETCH(QByteArray, content);
        QString path = freshPath();
        if (content == "file") {
            QFile blocker(path);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            // The store's folder would be a regular file, so neither the folder nor the store in
            // it can be created.
            path += QStringLiteral("/ZUNOCoreData.sqlite");
        } else {
            QFile garbage(path);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            // 8192 bytes of one value don't start with the SQLite header, so the file exists and
            // can be read but isn't a database. The QFile closes at the end of the block, which
            // writes the bytes out before the manager opens the path.
            garbage.write(QByteArray(8192, '\x5a'));
        }
        ZUNODataManager catalogue(path);
        // The failed open isn't remembered silently: each of the four calls that need the store
        // logs its own warning, so each one gets its own expectation.
        expectUnresolvedError();
        QVERIFY(catalogue.open());
        expectUnresolvedError();
        const auto error = catalogue.increaseCaptureWithCachePath("/c", card(1));
        QVERIFY(error);
        QCOMPARE(error->kind, StorageError::Kind::StoreUnavailable);
        expectUnresolvedError();
        QVERIFY(catalogue.allThumbArray().isEmpty());
        expectUnresolvedError();
        QVERIFY(catalogue.cleanAllCapture());
    }

    void offThreadUseIsRefused() {
        ZUNODataManager catalogue(freshPath());
        QVERIFY(!catalogue.open());
        OptionalStorageError error;
        expectUnresolvedError();
        // A Qt SQL connection may be used only from the thread that created it. join() waits for
        // the other thread before error is read, so the variable needs no lock.
        std::thread([&] { error = catalogue.increaseCaptureWithCachePath("/c", card(1)); }).join();
        QVERIFY(error);
        QCOMPARE(error->kind, StorageError::Kind::WrongThread);
        // Asked from the right thread the store still works, and it shows that the refused call
        // wrote nothing.
        QVERIFY(!catalogue.captureWithCaptureID(card(1)));
    }

    // A save that the disk refuses is reported, and neither the store nor the
    // thumbnail list pretends it happened.
    void failedSaveChangesNothing() {
        const QString path = freshPath();
        ZUNODataManager catalogue(path);
        QVERIFY(!catalogue.increaseCaptureWithCachePath("/c/1", card(1)));
        QCOMPARE(catalogue.allThumbArray().size(), 1);

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // A write past the file size limit raises SIGXFSZ, which by default ends the process. With
        // the signal ignored, the write fails with an error instead, and SQLite can report it.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved;
        // Only the soft limit goes down to 0. An ordinary process can raise it back up to the hard
        // limit, but couldn't undo a lowered hard limit.
        none.rlim_cur = 0;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &none), 0);
        expectUnresolvedError();
        const auto error = catalogue.increaseCaptureWithCachePath("/c/2", card(2));
        // The limit and the handler are put back before any check on the result, because a failing
        // QVERIFY returns at once and would leave the later tests unable to write files.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(error);
        QCOMPARE(remotePaths(catalogue.allThumbArray()), QStringList{entry(1)});
        QVERIFY(!catalogue.captureWithCaptureID(card(2)));
        // The next save has to succeed, so the failed one left no open transaction or broken
        // connection behind. The reopened store then holds 3 and 1 but not 2.
        QVERIFY(!catalogue.increaseCaptureWithCachePath("/c/3", card(3)));
        ZUNODataManager reopened(path);
        QCOMPARE(remotePaths(reopened.allCapture()), (QStringList{entry(3), entry(1)}));
    }

    // A start after a killed run: a cached picture that a record names is
    // adopted, one that none names is removed, a capture thumbnail without
    // its record is removed, records whose files are gone go, and so do
    // leftover temporary files. A second start finds nothing to do.
    void reconcilesFilesAndRecords() {
        // Starts without caches, so the files reported below can only be those this test makes.
        QDir(cacheRoot()).removeRecursively();
        ZUNODefaults::setCameraModel(QStringLiteral("Reconcile"));
        ZUNODataManager catalogue(freshPath());
        ZUNOFileManager files(catalogue);
        const QByteArray picture(4096, 'p');
        // Whole: a capture and its picture, both recorded.
        QVERIFY(files.storeCaptureCacheWithData(QByteArray("t"), entry(1)).ok());
        QVERIFY(files.storePhotoWithData(picture, entry(1)).ok());
        // Killed after the picture was written, before its record.
        QVERIFY(files.storeCaptureCacheWithData(QByteArray("t"), entry(2)).ok());
        // AtomicFile::write() makes only the file, which is the state after a kill between the
        // file and its record. Entry 2 has a capture record that names the picture, so it can be
        // adopted; entries 9 and 8 have none and their files have to go.
        const QString adopted =
            *AtomicFile::write(files.dirPhotoCache(), card(2).photoName(), picture).value;
        // Files that nothing names.
        const QString strayPicture =
            *AtomicFile::write(files.dirPhotoCache(), card(9).photoName(), picture).value;
        const QString strayThumb =
            *AtomicFile::write(files.dirCaptureCache(), card(8).photoName(), "t").value;
        QVERIFY(QFile(files.dirPhotoCache() + QStringLiteral("/.zuno-1-left.tmp"))
                    .open(QIODevice::WriteOnly));
        // Records whose files went.
        QVERIFY(files.storeCaptureCacheWithData(QByteArray("t"), entry(3)).ok());
        QVERIFY(QFile::remove(catalogue.captureWithCaptureID(card(3))->localPath));
        QVERIFY(files.storePhotoWithData(picture, entry(4)).ok());
        QVERIFY(QFile::remove(catalogue.photoWithPhotoID(card(4))->saveOriginalPath));
        // Makes sure that disagreements() sees the damage, so that its empty list after the repair
        // means something.
        QVERIFY(!disagreements(catalogue).isEmpty());

        const auto done = files.reconcileCatalogue();
        QVERIFY(!done.skipped);
        QCOMPARE(done.adopted, QStringList{adopted});
        // Compared as sets, since the order of the report doesn't matter. The temporary file isn't
        // in the report; the check further down shows that it was removed all the same.
        QCOMPARE(QSet<QString>(done.removedFiles.cbegin(), done.removedFiles.cend()),
                 (QSet<QString>{strayPicture, strayThumb}));
        QCOMPARE(QSet<QString>(done.removedRecords.cbegin(), done.removedRecords.cend()),
                 (QSet<QString>{entry(3), entry(4)}));
        QCOMPARE(disagreements(catalogue), QStringList());
        QCOMPARE(catalogue.photoWithPhotoID(card(2))->saveOriginalPath, adopted);
        QVERIFY(catalogue.photoWithPhotoID(card(1)));
        QVERIFY(catalogue.captureWithCaptureID(card(1)));
        QVERIFY(!QFileInfo::exists(files.dirPhotoCache() + QStringLiteral("/.zuno-1-left.tmp")));

        const auto again = files.reconcileCatalogue();
        QVERIFY(again.adopted.isEmpty() && again.removedFiles.isEmpty() &&
                again.removedRecords.isEmpty());

        // Another program holding the caches: nothing is judged.
        QVERIFY(AtomicFile::write(files.dirPhotoCache(), card(7).photoName(), picture).ok());
        // flock() locks belong to the open file, not to the process, so a second open() here
        // conflicts just as another program would. The shared lock is granted while the file
        // manager exists, yet it is enough to make reconciling step back.
        const int other = ::open(QFile::encodeName(cacheRoot() + QStringLiteral("/.caches.lock")),
                                 O_RDONLY | O_CLOEXEC);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_SH | LOCK_NB), 0);
        QVERIFY(files.reconcileCatalogue().skipped);
        ::close(other);
        // Closing the descriptor has released the lock. The stray picture of entry 7, left alone a
        // moment ago, is now the one file removed.
        QCOMPARE(files.reconcileCatalogue().removedFiles.size(), 1);
        ZUNODefaults::setCameraModel(QVariant());
    }

    // Pictures taken in through the file manager by a process killed at
    // seeded, varied points: after the next start every cached file has its
    // record and every record its file, and every picture confirmed before
    // a kill is still recorded.
    void cachesAndRecordsAgreeAfterKills() {
        QDir(cacheRoot()).removeRecursively();
        const QString path = freshPath();
        // The fixed seed gives the same number of confirmations before each kill on every run.
        QRandomGenerator random(19);
        qint64 next = 0;
        QSet<qint64> confirmed;
        for (int round = 0; round < 12; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(ZUNO_CACHE_WRITER), {path, QString::number(next)});
            QVERIFY(writer.waitForStarted());
            // Killed after a chosen number of confirmations, so at a varied
            // point of the next picture without timing anything.
            const int lines = random.bounded(1, 12);
            QByteArray out;
            while (out.count('\n') < lines && writer.waitForReadyRead(30000))
                out += writer.readAllStandardOutput();
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished());
            // Lines printed between the last read and the kill still sit in the pipe. They were
            // confirmed too, so they have to be counted.
            out += writer.readAllStandardOutput();
            for (const QByteArray& line : out.split('\n')) {
                // The output ends with a line break, so the last piece of the split is empty and
                // would otherwise be counted as picture 0.
                if (!line.isEmpty())
                    confirmed.insert(line.toLongLong());
            }
            QVERIFY2(!confirmed.isEmpty(), "the writer never got going");
            // Leaves out the picture that may have been under way. If 7 was the last one
            // confirmed, 8 may be half done and the next round starts at 9, so a later writer
            // can't complete it and hide what the kill left behind.
            next = *std::max_element(confirmed.begin(), confirmed.end()) + 2;
        }
        ZUNODataManager catalogue(path);
        ZUNOFileManager files(catalogue);
        const auto done = files.reconcileCatalogue();
        qInfo("%lld pictures confirmed; %lld files adopted, %lld removed, %lld records removed",
              static_cast<long long>(confirmed.size()), static_cast<long long>(done.adopted.size()),
              static_cast<long long>(done.removedFiles.size()),
              static_cast<long long>(done.removedRecords.size()));
        QCOMPARE(RawStore(path).scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(disagreements(catalogue), QStringList());
        for (qint64 n : confirmed) {
            // The entry is spelled as the writer program spells it, without the zero padding that
            // entry() adds; otherwise the IDs wouldn't match.
            const CardEntry entry =
                CardEntry::fromBox(QStringLiteral("%1,/DCIM/100CANON/IMG_%1.JPG").arg(n));
            QVERIFY(catalogue.captureWithCaptureID(entry));
            QVERIFY(catalogue.photoWithPhotoID(entry));
        }
    }

    // The writer is killed at random moments; every capture whose save had
    // returned is still there and the store is intact. Each kill lands after
    // a seeded number of confirmed saves, so while the next one is being
    // written whatever the machine's load; ZUNO_TEST_SEED repeats a run.
    void survivesBeingKilled() {
        const QByteArray given = qgetenv("ZUNO_TEST_SEED");
        // Without the variable, ok starts true and a random seed is drawn. Otherwise toUInt() sets
        // it, so text that isn't a number stops the test instead of running with seed 0.
        bool ok = given.isEmpty();
        const quint32 seed = ok ? QRandomGenerator::system()->generate() : given.toUInt(&ok);
        QVERIFY2(ok, "ZUNO_TEST_SEED is not a number");
        qInfo("kill points from ZUNO_TEST_SEED=%u", seed);
        QRandomGenerator random(seed);

        const QString path = freshPath();
        qint64 next = 0;
        QSet<qint64> confirmed;
        for (int round = 0; round < 12; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(ZUNO_CATALOGUE_WRITER), {path, QString::number(next)});
            QVERIFY(writer.waitForStarted());
            const int saves = random.bounded(2, 8);
            QList<qint64> seen;
            QByteArray pending;
            while (seen.size() < saves) {
                QVERIFY2(writer.waitForReadyRead(30000), "the writer stopped confirming");
                pending += writer.readAllStandardOutput();
                // Takes complete lines off the front of pending. A read may end in the middle of a
                // number, and that rest stays in the buffer until the following read completes it.
                for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
                    seen << pending.left(end).toLongLong();
            }
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished());
            pending += writer.readAllStandardOutput();
            for (const QByteArray& line : pending.split('\n')) {
                if (!line.isEmpty())
                    seen << line.toLongLong();
            }
            for (qint64 n : seen)
                confirmed.insert(n);
            // As in the test above, the number after the last confirmed one is skipped, so a save
            // cut off by the kill stays as it was left.
            next = *std::max_element(confirmed.begin(), confirmed.end()) + 2;

            // Opened only once the writer is dead and closed at the end of the round, before the
            // next writer starts. The store is checked after each kill, so damage is found in the
            // round that caused it.
            RawStore raw(path);
            QCOMPARE(raw.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        }
        // 12 rounds with at least 2 saves each make 24, and each round starts beyond the highest
        // number so far, so no number counts twice.
        QVERIFY(confirmed.size() >= 24);
        qInfo("%lld captures confirmed across 12 kills", static_cast<long long>(confirmed.size()));
        ZUNODataManager catalogue(path);
        QSet<QString> stored;
        for (const Capture& capture : catalogue.allCapture())
            stored.insert(capture.captureID);
        // Only confirmed captures are demanded. The store may hold more, because a kill can fall
        // between a finished save and the printing of its number.
        for (qint64 n : confirmed) {
            const QString id = QStringLiteral("%1,/DCIM/100CANON/IMG_%1.JPG").arg(n);
            QVERIFY2(stored.contains(id), qPrintable(id));
        }
    }
};

QTEST_GUILESS_MAIN(CatalogueTest)
#include "tst_catalogue.moc"
