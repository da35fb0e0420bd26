/*
 * Drives fetches, saves and deletes of card files against a simulated box, then compares the bytes
 * on disk, the catalogue records, the requests the box logged and the error handed back. A test
 * typically prepares a canned reply or a fault, starts an operation whose completion fills an
 * Outcome, runs the event loop until that is done, and only then looks at the results. The file
 * manager and catalogue are shared instances that live through the whole run, so init() puts
 * layout, settings and box back before each test or data row. Entries have their own numbers in
 * most tests for the same reason, and tests that reuse a name remove what they wrote.
 */
#include "FullDisk.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "link/commands/GetCameraListSocketClient.h"
#include "sim/CardStore.h"
#include "storage/CameraMediaTransfer.h"
#include "storage/TransferControl.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// A success reply carrying `body`; `announced` overrides the size field.
QByteArray successReply(const QByteArray& body, qsizetype announced = -1) {
    // Any negative `announced` means the true size, so 0 can still be announced. A 204800-byte
    // body gives "2001,204800,0".
    QByteArray header =
        QStringLiteral("2001,%1,0").arg(announced < 0 ? body.size() : announced).toLatin1();
    // The body starts at byte 20, so the header text is padded with NULs to that length: the 13
    // characters of "2001,204800,0" get 7 of them. Text longer than 20 would be cut.
    header.resize(20, '\0');
    return header + body;
}

// 204800 bytes that begin like a JPEG with an APP1 segment. Four bytes replace four, so the size
// is unchanged, and a different `fill` gives a picture that compares unequal.
QByteArray picture(char fill) {
    QByteArray bytes(200 * 1024, fill);
    bytes.replace(0, 4, "\xff\xd8\xff\xe1");
    return bytes;
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also proves
// that the file exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The outcome of one storage operation that reports later.
struct Outcome {
    // Set last by the completions, so once a wait sees it the other fields are filled in. It is a
    // plain bool because the waits poll it from the event loop of the thread the completion is
    // expected on, which `onMainThread` records.
    bool done = false;
    bool failed = false;
    bool onMainThread = false;
    // Unset means that no value was delivered, which is different from an empty one. The tests of
    // failures rely on this.
    std::optional<QByteArray> data;
    std::optional<QString> saved;
    OptionalStorageError error;

    // The returned function keeps a pointer to this Outcome, which must therefore stay in place
    // until the completion has run or can no longer run.
    ZUNOFileManager::StatusCompletion statusCompletion() {
        return [this](const OptionalStorageError& e) {
            error = e;
            failed = e.has_value();
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            done = true;
        };
    }
    // The value is stored before statusCompletion() is invoked, because that call sets `done`.
    ZUNOFileManager::SavedCompletion savedCompletion() {
        return [this](StorageResult<QString> result) {
            saved = std::move(result.value);
            statusCompletion()(result.error);
        };
    }
    ZUNOFileManager::MediaCompletion mediaCompletion() {
        return [this](StorageResult<QByteArray> result) {
            data = std::move(result.value);
            statusCompletion()(result.error);
        };
    }
    // A failed exchange with the box, its link error kept.
    bool failedTransfer(long code, const QString& text) const {
        // The text has to appear twice, in the link error and in the storage error around it, so
        // wrapping the error must not reword what the box said.
        return error && error->kind == StorageError::Kind::TransferFailed && error->transfer &&
               error->transfer->code == code && error->transfer->description == text &&
               error->description == text;
    }
};

// Creates or truncates the file. A short write counts as failure, and the file is closed on
// return.
bool writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The temporary files a writer may have left in a folder.
QStringList temporaries(const QString& folder) {
    // The names start with a dot, which makes them hidden on Unix. Without QDir::Hidden the list
    // would be empty even with leftovers, and the checks built on it would prove nothing. A
    // missing folder gives an empty list too.
    return QDir(folder).entryList({QStringLiteral(".zuno-*")}, QDir::Files | QDir::Hidden);
}

// Bytes of `path` checked against a generated file: the size, then a stride
// of bytes crossing every write piece; the number of mismatches, or -1 when
// the size is wrong or the file unreadable.
qint64 generatedMismatches(const QString& path, const GeneratedBytes& recipe) {
    // The expected bytes are computed from the seed and position, so a movie of hundreds of MB can
    // be checked without a second copy of it in memory.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != recipe.size)
        return -1;
    // An odd stride shares no factor with power-of-two block sizes, so the sampled positions shift
    // from block to block instead of hitting the same place in each.
    constexpr qint64 kStride = 4099;
    qint64 mismatches = 0;
    qint64 offset = 0;
    QByteArray piece;
    // An empty read means either the end or a read error; the final comparison of `offset` with
    // the size tells them apart.
    while (!(piece = file.read(1 << 20)).isEmpty()) {
        // Starts at the first multiple of the stride at or after `offset`, so the sampling runs on
        // evenly across pieces. For the second piece, offset 1048576, that is 256 * 4099 =
        // 1049344, which is index 768 in the piece.
        for (qint64 at = (offset + kStride - 1) / kStride * kStride; at < offset + piece.size();
             at += kStride)
            mismatches += GeneratedBytes::at(recipe.seed, at) != quint8(piece.at(at - offset));
        offset += piece.size();
    }
    return offset == recipe.size ? mismatches : -1;
}

} // namespace

// Fetching, saving and deleting card files through a simulated box.
class TransferTest : public QObject {
    Q_OBJECT

    SimulatedBox m_box;

    ZUNOFileManager& files() { return ZUNOFileManager::sharedInstance(); }
    ZUNODataManager& catalogue() { return ZUNODataManager::sharedInstance(); }
    // The comma is part of the match, so "1013" does not also find a longer code that begins with
    // those digits. The requests keep the order of the log.
    QList<BoxSimulator::Request> requestsFor(const char* code) {
        QList<BoxSimulator::Request> found;
        for (const auto& request : m_box.box()->requestLog()) {
            if (request.header.startsWith(QByteArray(code) + ','))
                found << request;
        }
        return found;
    }

    // A card whose last file is a movie of `mebibytes` MiB made as it is
    // sent; its entry and the recipe of its bytes.
    struct LargeFile {
        QString entry;
        GeneratedBytes recipe;
    };
    // Returns nothing when the list does not arrive in time or the card has no generated file for
    // the entry, so callers verify the result before using it. The layout stays set until the next
    // init().
    std::optional<LargeFile> largeCard(int mebibytes) {
        // The layout is set before the reset, the same order as in init(), so that the card listed
        // below is made from it. The text must be one that parse() accepts, as its result is
        // dereferenced at once.
        CardStore::setLayoutForNewCards(
            *CardLayout::parse(QStringLiteral("large:%1").arg(mebibytes)));
        m_box.reset();
        std::atomic<bool> done{false};
        QString entry;
        GetCameraListSocketClient::sharedClient().getCameraList(
            [&](std::optional<QStringList> list, OptionalError) {
                // The movie is the last file of the card. A failed or empty list leaves the entry
                // empty.
                entry = list && !list->isEmpty() ? list->last() : QString();
                done = true;
            });
        // Waiting this way keeps the event loop running, so a completion queued on this thread can
        // arrive.
        if (!QTest::qWaitFor([&] { return done.load(); }, 10000))
            return std::nullopt;
        // The recipe comes from the simulated card itself, so the expected bytes do not depend on
        // anything the transfer under test has produced.
        const auto card = CardStore::existing(m_box.box()->camera());
        const auto recipe =
            card ? card->generatedFile(entry, m_box.box()->clock().nowMs()) : std::nullopt;
        if (!recipe)
            return std::nullopt;
        return LargeFile{entry, *recipe};
    }

private slots:
    // The stores are isolated before the file manager is first used. The slash in the check
    // matters: with the home folder /home/a, a path under /home/ab would otherwise pass.
    void initTestCase() {
        isolateUserStores();
        QVERIFY(files().dirDevice().startsWith(QDir::homePath() + u'/'));
        QVERIFY(m_box.start());
    }

    // Runs before each test function and each data row, and undoes what tests change: the card
    // layout, the renaming of downloads and the download folder. An invalid QVariant and
    // std::nullopt stand for no setting of one's own.
    void init() {
        CardStore::setLayoutForNewCards(*CardLayout::parse(u"fresh"));
        m_box.reset();
        ZUNODefaults::setAutoRename(QVariant());
        files().setDirImageDownload(std::nullopt);
    }

    void fetchStoresAndRecords() {
        const QString entry = QStringLiteral("1201,/DCIM/100CANON/IMG_1201.JPG");
        const QByteArray bytes = picture('a');
        m_box.box()->setRawReply("1013", successReply(bytes));

        Outcome outcome;
        files().getOriginalMediaDataWithRemotePath(entry, outcome.mediaCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 10000);
        QVERIFY(!outcome.failed);
        QVERIFY(outcome.onMainThread);
        QCOMPARE(outcome.data, bytes);
        const QString cached = *files().localOriginalImagePathWithRemotePath(entry).value;
        QCOMPARE(readAll(cached), bytes);
        const auto photo = files().photoWithPhotoID(entry);
        QVERIFY(photo);
        QCOMPARE(photo->saveOriginalPath, cached);
        const auto requests = requestsFor("1013");
        QCOMPARE(requests.size(), 1);
        // The entry goes to the box whole, with the number and comma in front of the path.
        QCOMPARE(requests.first().content, entry.toLatin1());

        // Asked again: from the cache, read off this thread, box untouched.
        m_box.box()->clearRequestLog();
        Outcome again;
        files().getOriginalMediaDataWithRemotePath(entry, again.mediaCompletion());
        // Checked before the event loop has run again: a completion called from inside the request
        // would already have set `done`. Callers may count on the answer coming later even when
        // the file is in the cache.
        QVERIFY(!again.done);
        QTRY_VERIFY_WITH_TIMEOUT(again.done, 10000);
        QVERIFY(again.onMainThread);
        QCOMPARE(again.data, bytes);
        QVERIFY(requestsFor("1013").isEmpty());
    }

    void cutShortBodyIsNotStored() {
        const QString entry = QStringLiteral("1202,/DCIM/100CANON/IMG_1202.JPG");
        // The header announces 204800 bytes but 5000 follow, so the body ends 199800 bytes early.
        m_box.box()->setRawReply("1013", successReply(picture('b').left(5000), 200 * 1024));

        Outcome outcome;
        files().getOriginalMediaDataWithRemotePath(entry, outcome.mediaCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 10000);
        QVERIFY(outcome.failed);
        QVERIFY(!outcome.data);
        QCOMPARE(outcome.error->kind, StorageError::Kind::TransferFailed);
        QCOMPARE(outcome.error->transfer->code, ZunoErrorCode::ReplyCutShort);
        // The pattern takes in any file with the entry's number, hidden ones included, so a
        // partial file under another name would be noticed as well.
        QVERIFY(QDir(files().dirPhotoCache())
                    .entryList({"*1202*"}, QDir::Files | QDir::Hidden)
                    .isEmpty());
        QVERIFY(!files().photoWithPhotoID(entry));

        // The canned reply stays in force, so the save meets the same cut. It has its own
        // destination, the download folder, which must stay empty of this file too.
        Outcome save;
        files().saveMediaToMacWithRemotePath(entry, save.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(save.done, 10000);
        QVERIFY(save.failed);
        QVERIFY(!QFileInfo::exists(*files().downloadPathWithRemotePath(entry).value));
    }

    void saveToMac() {
        const QString entry = QStringLiteral("1203,/DCIM/100CANON/IMG_1203.JPG");
        const QByteArray bytes = picture('c');
        m_box.box()->setRawReply("1013", successReply(bytes));
        // With this setting the download is named after the number and the file,
        // "1203,IMG_1203.JPG"; without it the name is "IMG_1203.JPG", as the last step of this
        // test expects.
        ZUNODefaults::setAutoRename(true);

        Outcome fetched;
        files().saveMediaToMacWithRemotePath(entry, fetched.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(fetched.done, 10000);
        QVERIFY(!fetched.failed);
        const QString download = files().dirImageDownload() + QStringLiteral("/1203,IMG_1203.JPG");
        QCOMPARE(readAll(download), bytes);
        // Written once: the photo cache has no copy, the record names the
        // download, and it survives the check of the caches at start-up.
        const QString cachePath = *files().localOriginalImagePathWithRemotePath(entry).value;
        QVERIFY(!QFileInfo::exists(cachePath));
        const auto photo = files().photoWithPhotoID(entry);
        QVERIFY(photo);
        QCOMPARE(photo->saveDownloadPath, download);
        QCOMPARE(photo->saveOriginalPath, QString());
        // The record has a download path but an empty path into the photo cache. The reconcile
        // must accept the download alone as reason to keep it.
        QVERIFY(catalogue().saveContext() == std::nullopt);
        const auto reconciled = files().reconcileCatalogue();
        QVERIFY(!reconciled.skipped);
        QVERIFY(!reconciled.removedRecords.contains(entry));
        QCOMPARE(files().photoWithPhotoID(entry)->saveDownloadPath, download);

        // Looked at, it comes into the photo cache alone.
        m_box.box()->clearRequestLog();
        Outcome looked;
        files().cachePhotoWithRemotePath(entry, looked.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(looked.done, 10000);
        QCOMPARE(looked.saved, cachePath);
        QCOMPARE(readAll(cachePath), bytes);
        QCOMPARE(requestsFor("1013").size(), 1);
        QCOMPARE(files().photoWithPhotoID(entry)->saveOriginalPath, cachePath);
        // Looking at the picture must not add a second download. The whole folder is counted, so a
        // file left there by an earlier test would fail this as well.
        QCOMPARE(QDir(files().dirImageDownload()).entryList(QDir::Files).size(), 1);

        // From the cache into a replaced download, copied off this thread.
        QFile::remove(download);
        // With renaming off the same entry maps to a new name. The copy that the previous step put
        // into the photo cache is what lets this save do without the box.
        ZUNODefaults::setAutoRename(false);
        m_box.box()->clearRequestLog();
        Outcome cached;
        files().saveMediaToMacWithRemotePath(entry, cached.savedCompletion());
        QVERIFY(!cached.done);
        QTRY_VERIFY_WITH_TIMEOUT(cached.done, 10000);
        QVERIFY(cached.onMainThread);
        QVERIFY(requestsFor("1013").isEmpty());
        QVERIFY(!cached.failed);
        QCOMPARE(readAll(files().dirImageDownload() + QStringLiteral("/IMG_1203.JPG")), bytes);
    }

    // The download folder already holds files of that name: none of them is
    // replaced, from the card or from the photo cache; the new file takes a
    // free name, which the catalogue records; the same picture is kept.
    void downloadFolderKeepsWhatIsThere() {
        const QString entry = QStringLiteral("1210,/DCIM/100CANON/IMG_1210.JPG");
        const QByteArray bytes = picture('k');
        m_box.box()->setRawReply("1013", successReply(bytes));
        const QDir folder(files().dirImageDownload());
        // The plain name and the first numbered one are both taken, so the search for a free name
        // has to go on to "-2".
        QVERIFY(writeAll(folder.filePath("IMG_1210.JPG"), "a photo of the user's"));
        QVERIFY(writeAll(folder.filePath("IMG_1210-1.JPG"), "another one"));

        Outcome fetched;
        files().saveMediaToMacWithRemotePath(entry, fetched.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(fetched.done, 10000);
        QVERIFY(!fetched.failed);
        QCOMPARE(*fetched.saved, folder.filePath("IMG_1210-2.JPG"));
        QCOMPARE(readAll(*fetched.saved), bytes);
        QCOMPARE(files().photoWithPhotoID(entry)->saveDownloadPath, *fetched.saved);

        // Again: the same picture is there already.
        Outcome again;
        files().saveMediaToMacWithRemotePath(entry, again.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(again.done, 10000);
        // The bytes are compared with what an earlier save left, not just the names. Otherwise
        // each repeated save would add one more copy, here "-3".
        QCOMPARE(*again.saved, folder.filePath("IMG_1210-2.JPG"));
        // The picture changed on the card meanwhile: a fourth name.
        QFile::remove(*files().localOriginalImagePathWithRemotePath(entry).value);
        m_box.box()->setRawReply("1013", successReply(picture('m')));
        Outcome changed;
        files().saveMediaToMacWithRemotePath(entry, changed.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(changed.done, 10000);
        QCOMPARE(*changed.saved, folder.filePath("IMG_1210-3.JPG"));
        // The record follows the latest download, while the earlier one stays on disk under its
        // own name.
        QCOMPARE(files().photoWithPhotoID(entry)->saveDownloadPath, *changed.saved);

        QCOMPARE(readAll(folder.filePath("IMG_1210.JPG")), QByteArray("a photo of the user's"));
        QCOMPARE(readAll(folder.filePath("IMG_1210-1.JPG")), QByteArray("another one"));
        QCOMPARE(readAll(folder.filePath("IMG_1210-2.JPG")), bytes);
        QCOMPARE(readAll(folder.filePath("IMG_1210-3.JPG")), picture('m'));
        QVERIFY(temporaries(folder.path()).isEmpty());
    }

    // A movie of hundreds of MB goes into the download folder alone as it
    // arrives, whole and byte for byte the card's, its progress reported on
    // the way.
    void largeMovieIsWrittenAsItArrives() {
        const auto card = largeCard(300);
        QVERIFY(card);
        const auto& [entry, recipe] = *card;
        // The progress values are atomic because the callback may run on another thread than the
        // checks.
        std::atomic<qint64> reports{0};
        std::atomic<qint64> lastReceived{0};
        std::atomic<qint64> announced{0};
        auto control = std::make_shared<TransferControl>([&](qint64 received, qint64 total) {
            ++reports;
            lastReceived = received;
            announced = total;
        });
        Outcome outcome;
        files().saveMediaToMacWithRemotePath(entry, outcome.savedCompletion(), control);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 120000);
        QVERIFY2(!outcome.failed, qPrintable(outcome.error ? outcome.error->description : ""));
        const QString download = *files().downloadPathWithRemotePath(entry).value;
        const QString cached = *files().localOriginalImagePathWithRemotePath(entry).value;
        // Zero means the right size and no sampled byte wrong; a wrong size or an unreadable file
        // gives -1 and fails here too.
        QCOMPARE(generatedMismatches(download, recipe), 0);
        QVERIFY(!QFileInfo::exists(cached));
        QVERIFY(temporaries(files().dirImageDownload()).isEmpty());
        QVERIFY(temporaries(files().dirPhotoCache()).isEmpty());
        // The last report has to cover the whole file, or a progress display would stop short of
        // the end.
        QCOMPARE(lastReceived.load(), recipe.size);
        QCOMPARE(announced.load(), recipe.size);
        // One report for each full step, plus at most one for the end. A file of 2.5 steps may
        // give 2 or 3 reports. The upper bound keeps the callback from being run for every small
        // read.
        QVERIFY(reports.load() >= recipe.size / TransferControl::kReportStep);
        QVERIFY(reports.load() <= recipe.size / TransferControl::kReportStep + 1);
        const auto photo = files().photoWithPhotoID(entry);
        QVERIFY(photo);
        QCOMPARE(photo->saveDownloadPath, download);
        // File and record are both removed, because later tests make large cards too and expect no
        // record for their movie. deletePhoto() returns an optional error, so the negation means
        // success.
        QFile::remove(download);
        QVERIFY(!catalogue().deletePhoto(*photo));
    }

    // Cancelled while the box has sent part of the file and holds the
    // rest: the exchange ends at once, the temporary file goes, nothing is
    // in place or recorded, and the next transfer runs as usual.
    void cancelEndsTheTransferUnderWay() {
        const auto card = largeCard(16);
        QVERIFY(card);
        const auto& [entry, recipe] = *card;
        // The box stops after 4 MiB of a 16 MiB movie, which fixes the point at which the cancel
        // arrives. The flag is true here and the last transfer of this test still comes whole;
        // brokenTransferKeepsOldFiles() passes false and expects two transfers in a row to fail.
        QVERIFY(m_box.box()->addFault(u"1013=pause:4194304", true));
        std::atomic<qint64> received{0};
        auto control =
            std::make_shared<TransferControl>([&](qint64 bytes, qint64) { received = bytes; });
        Outcome cancelled;
        files().saveMediaToMacWithRemotePath(entry, cancelled.savedCompletion(), control);
        // Everything the box sends before it pauses is in (a partial file).
        QTRY_COMPARE_WITH_TIMEOUT(received.load(), qint64(4194304), 30000);
        QCOMPARE(temporaries(files().dirImageDownload()).size(), 1);
        QVERIFY(!cancelled.done);
        control->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(cancelled.done, 30000);
        QVERIFY(cancelled.failed);
        // A cancel is reported through the normal completion as a failure with its own code, so a
        // caller waiting for the outcome is not left hanging.
        QCOMPARE(cancelled.error->transfer->code, ZunoErrorCode::Cancelled);
        QVERIFY(temporaries(files().dirImageDownload()).isEmpty());
        QVERIFY(!QFileInfo::exists(*files().downloadPathWithRemotePath(entry).value));
        QVERIFY(!files().photoWithPhotoID(entry));

        // Cancelled before its turn: never sent.
        m_box.box()->clearRequestLog();
        // The control is cancelled before it is handed over. The outcome is the same error as for
        // a running transfer, but the log must show that no request went out.
        auto early = std::make_shared<TransferControl>();
        early->cancel();
        Outcome unsent;
        files().saveMediaToMacWithRemotePath(entry, unsent.savedCompletion(), early);
        QTRY_VERIFY_WITH_TIMEOUT(unsent.done, 30000);
        QCOMPARE(unsent.error->transfer->code, ZunoErrorCode::Cancelled);
        QVERIFY(requestsFor("1013").isEmpty());

        // The link goes on: the same file comes whole.
        Outcome again;
        files().saveMediaToMacWithRemotePath(entry, again.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(again.done, 30000);
        QVERIFY2(!again.failed, qPrintable(again.error ? again.error->description : ""));
        // A full comparison after the cancel: bytes left over from the broken exchange would shift
        // or spoil this file.
        QCOMPARE(generatedMismatches(*again.saved, recipe), 0);
        QFile::remove(*again.saved);
        QVERIFY(!catalogue().deletePhoto(*files().photoWithPhotoID(entry)));
    }

    // A transfer that ends early leaves every name as it was: the old
    // download stays whole, the photo cache gets nothing, no temporary file
    // is left and nothing is recorded.
    void brokenTransferKeepsOldFiles_data() {
        // Each row names a fault and the link error code it must lead to. Both byte counts fall
        // inside the 8 MiB movie, so part of the body has already arrived, while the last row
        // fails without any file data.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<long>("code");
        // The L suffix is needed: QTest requires a value to have exactly the type of its column,
        // here long.
        QTest::newRow("connection dropped mid file") << u"1013=reset:3000000"_qs << -3L;
        QTest::newRow("closed early") << u"1013=short-body:3000000"_qs << -4L;
        QTest::newRow("box error") << u"1013=error:card busy"_qs << 2002L;
    }
    void brokenTransferKeepsOldFiles() {
        QFETCH(QString, fault);
        QFETCH(long, code);
        const auto card = largeCard(8);
        QVERIFY(card);
        const QString entry = card->entry;
        const QString download = *files().downloadPathWithRemotePath(entry).value;
        const QString cached = *files().localOriginalImagePathWithRemotePath(entry).value;
        QFile::remove(cached); // else it would be served from the cache
        // A recognisable old file takes the download's name before the transfer starts, so that
        // replacing, truncating or removing it would show.
        QFile old(download);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old movie");
        old.close();

        QVERIFY(m_box.box()->addFault(fault, false));
        Outcome save;
        files().saveMediaToMacWithRemotePath(entry, save.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(save.done, 30000);
        QVERIFY(save.failed);
        QCOMPARE(save.error->kind, StorageError::Kind::TransferFailed);
        QCOMPARE(save.error->transfer->code, code);
        // The same fault is still in force and now hits the other route, which stores into the
        // photo cache. One row thus covers both destinations.
        Outcome fetch;
        files().getOriginalMediaDataWithRemotePath(entry, fetch.mediaCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(fetch.done, 30000);
        QVERIFY(fetch.failed);
        QVERIFY(!fetch.data);

        QCOMPARE(readAll(download), QByteArray("old movie"));
        QVERIFY(!QFileInfo::exists(cached));
        QVERIFY(temporaries(files().dirImageDownload()).isEmpty());
        QVERIFY(temporaries(files().dirPhotoCache()).isEmpty());
        QVERIFY(!files().photoWithPhotoID(entry));
        // The next row plants its own old file and starts from an empty name.
        QFile::remove(download);
    }

    // A disk that fills up: refused before the body when the announced size
    // cannot fit, or when a write fails on the way; either way the old file
    // stays and no temporary file is left.
    void fullDiskKeepsOldFiles_data() {
        // The two rows reach the failure at different moments: "204800" can be compared with the
        // free space before the body, whereas "unknown" gives no number to compare, so a write has
        // to fail.
        QTest::addColumn<QByteArray>("sizeField");
        QTest::newRow("size announced") << QByteArray::number(picture('f').size());
        QTest::newRow("size not announced") << QByteArray("unknown");
    }
    void fullDiskKeepsOldFiles() {
        QFETCH(QByteArray, sizeField);
        const QString mountPoint = QDir::home().filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(mountPoint));
        FullDisk disk(mountPoint);
        const QString folder = mountPoint + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(folder));
        // Set before the download path is asked for, since that path lies in this folder.
        files().setDirImageDownload(folder);
        const QString entry = QStringLiteral("1209,/DCIM/100CANON/IMG_1209.JPG");
        const QString download = *files().downloadPathWithRemotePath(entry).value;
        // The old file has to be written while there is still room, that is before fill().
        QFile old(download);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QVERIFY(disk.fill());

        // Built by hand because successReply() can put nothing but a number in the size field.
        // "2001,unknown,0" has 14 characters and is padded to the same 20 bytes.
        QByteArray header = "2001," + sizeField + ",0";
        header.resize(20, '\0');
        m_box.box()->setRawReply("1013", header + picture('f'));
        Outcome save;
        // The wait belongs inside the call: the save returns before the file is written, so
        // leaving earlier could give the space back before the write that has to fail.
        disk.whileFull([&] {
            files().saveMediaToMacWithRemotePath(entry, save.savedCompletion());
            // QTRY_VERIFY would return from this lambda alone and let the test go on, so the plain
            // wait is used and the outcome is checked after the disk has room again.
            [[maybe_unused]] const bool ended = QTest::qWaitFor([&] { return save.done; }, 10000);
        });
        QVERIFY(save.done);
        QVERIFY(save.failed);
        QCOMPARE(save.error->kind, StorageError::Kind::WriteFailed);
        // The reason given by the disk must reach the description, so that the user learns why the
        // write failed.
        QVERIFY2(save.error->description.contains(disk.reason()),
                 qPrintable(save.error->description));
        QCOMPARE(readAll(download), QByteArray("old"));
        QVERIFY(temporaries(folder).isEmpty());
        QVERIFY(temporaries(files().dirPhotoCache()).isEmpty());
        QFile::remove(*files().localOriginalImagePathWithRemotePath(entry).value);
    }

    // A download folder that cannot take the file is a failure, whether the
    // data came from the cache or from the card.
    void failedDownloadWriteIsReported() {
        // A plain file stands where a parent folder would be, so the folder below it cannot be
        // created. Unlike removed permissions, this also holds for a privileged user.
        const QString blocker = QDir::home().filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        files().setDirImageDownload(blocker + QStringLiteral("/Downloads"));

        const QString entry = QStringLiteral("1204,/DCIM/100CANON/IMG_1204.JPG");
        m_box.box()->setRawReply("1013", successReply(picture('d')));
        Outcome fetched;
        files().saveMediaToMacWithRemotePath(entry, fetched.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(fetched.done, 10000);
        QVERIFY(fetched.failed);
        QCOMPARE(fetched.error->kind, StorageError::Kind::WriteFailed);
        const QString cachePath = *files().localOriginalImagePathWithRemotePath(entry).value;
        // The picture had arrived, but a failed save must not leave it in the photo cache instead.
        QVERIFY(!QFileInfo::exists(cachePath));

        // Puts the picture into the photo cache, so that the next save takes its data from there
        // and meets the same unusable folder.
        Outcome looked;
        files().cachePhotoWithRemotePath(entry, looked.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(looked.done, 10000);
        QVERIFY(QFileInfo(cachePath).isFile());
        Outcome cached;
        files().saveMediaToMacWithRemotePath(entry, cached.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(cached.done, 10000);
        QVERIFY(cached.failed);
        QCOMPARE(cached.error->kind, StorageError::Kind::WriteFailed);
        // The failed copy must leave its source in place.
        QVERIFY(QFileInfo(cachePath).isFile());
    }

    void boxErrorIsAFailure() {
        const QString entry = QStringLiteral("1205,/DCIM/100CANON/IMG_1205.JPG");
        m_box.box()->addFault("1013", FaultPlan::Fault{FaultPlan::Kind::Error, "busy", false});
        Outcome outcome;
        files().saveMediaToMacWithRemotePath(entry, outcome.savedCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 10000);
        QVERIFY(outcome.failed);
        QVERIFY(outcome.failedTransfer(ZunoErrorCode::BoxError, QStringLiteral("busy")));
        QVERIFY(!QFileInfo::exists(*files().localOriginalImagePathWithRemotePath(entry).value));

        Outcome fetch;
        // A second text shows that the error belongs to this request and is not the earlier one
        // reported again.
        m_box.box()->addFault("1013", FaultPlan::Fault{FaultPlan::Kind::Error, "gone", false});
        files().getOriginalMediaDataWithRemotePath(entry, fetch.mediaCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(fetch.done, 10000);
        QVERIFY(fetch.failedTransfer(ZunoErrorCode::BoxError, QStringLiteral("gone")));
    }

    // What a reader of the file is given: the cached file's path (the file
    // itself is not read), or the fetched bytes when the photo cache cannot
    // take them; a failed fetch is its error.
    void sourceIsTheCachedPathOrTheBytes() {
        const QString entry = QStringLiteral("1211,/DCIM/100CANON/IMG_1211.JPG");
        const QByteArray bytes = picture('g');
        m_box.box()->setRawReply("1013", successReply(bytes));
        // The outer optional tells whether an answer has come at all; the result inside it tells
        // success from failure.
        std::optional<StorageResult<ZUNOFileManager::MediaSource>> source;
        // Asks once and waits. It is false when no answer comes within ten seconds, and also when
        // the answer was there before the event loop ran, so each use checks that the source is
        // delivered later.
        const auto ask = [&] {
            source.reset();
            files().getOriginalMediaSourceWithRemotePath(
                entry, [&](StorageResult<ZUNOFileManager::MediaSource> given) { source = given; });
            return !source && QTest::qWaitFor([&] { return source.has_value(); }, 10000);
        };
        QVERIFY(ask());
        const QString cached = *files().localOriginalImagePathWithRemotePath(entry).value;
        QVERIFY(source->ok());
        QCOMPARE(source->value->path, cached);
        QVERIFY(source->value->data.isEmpty());
        QCOMPARE(readAll(cached), bytes);
        QCOMPARE(requestsFor("1013").size(), 1);

        m_box.box()->clearRequestLog();
        QVERIFY(ask());
        QCOMPARE(source->value->path, cached);
        QVERIFY(requestsFor("1013").isEmpty());

        // A folder in the cached file's place: fetched again, handed over whole.
        QVERIFY(QFile::remove(cached));
        QVERIFY(QDir().mkpath(cached));
        QVERIFY(ask());
        QVERIFY(source->ok());
        QVERIFY(source->value->path.isEmpty());
        QCOMPARE(source->value->data, bytes);
        // The name is cleared and the canned reply dropped, so the last request has nothing local
        // to use and meets the fault at the box.
        QVERIFY(QDir(cached).removeRecursively());

        m_box.box()->clearRawReplies();
        m_box.box()->addFault("1013", FaultPlan::Fault{FaultPlan::Kind::Error, "busy", false});
        QVERIFY(ask());
        QVERIFY(!source->ok());
        QCOMPARE(source->error->kind, StorageError::Kind::TransferFailed);
        QCOMPARE(source->error->description, QStringLiteral("busy"));
    }

    void unsafeEntryIsNotFetched() {
        // The last part of the path is "..", which names a folder and not a file. The refusal
        // comes through the completion like any other error, before a request is made.
        Outcome outcome;
        files().getOriginalMediaDataWithRemotePath(QStringLiteral("/DCIM/.."),
                                                   outcome.mediaCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 10000);
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.error->kind, StorageError::Kind::UnsafeName);
        QVERIFY(requestsFor("1013").isEmpty());
    }

    // A card file into a folder the caller picked: a taken name is refused
    // (before anything is fetched), replaced, or left for a free one, as
    // asked; an unusable name is never fetched.
    void downloadIntoAFolder_data() {
        // The two enums travel as int. `written` has two uses told apart by its first character: a
        // digit means an error kind is expected, anything else is the expected file name. A file
        // name starting with a digit would therefore be misread by the test.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("existing");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("written"); // file name, or the error kind's number
        QTest::addColumn<bool>("fetched");
        const QString entry = QStringLiteral("1210,/DCIM/100CANON/IMG_1210.JPG");
        const auto refuse = int(AtomicFile::Existing::Refuse);
        QTest::newRow("free name") << entry << refuse << false << "IMG_1210.JPG" << true;
        QTest::newRow("taken, refused without a fetch")
            << entry << refuse << true << QString::number(int(StorageError::Kind::Exists)) << false;
        QTest::newRow("taken, another name")
            << entry << int(AtomicFile::Existing::Unique) << true << "IMG_1210-1.JPG" << true;
        QTest::newRow("taken, replaced")
            << entry << int(AtomicFile::Existing::Overwrite) << true << "IMG_1210.JPG" << true;
        QTest::newRow("unusable name")
            << "/DCIM/.." << refuse << false << QString::number(int(StorageError::Kind::UnsafeName))
            << false;
    }

    void downloadIntoAFolder() {
        QFETCH(QString, entry);
        QFETCH(int, existing);
        QFETCH(bool, taken);
        QFETCH(QString, written);
        QFETCH(bool, fetched);
        const QByteArray bytes = picture('n');
        // The reply is prepared even for rows that expect no fetch, so the empty request log is
        // what proves the refusal came first.
        m_box.box()->setRawReply("1013", successReply(bytes));
        // A new folder for each row, removed with its content at the end, so names taken in one
        // row do not affect the next.
        QTemporaryDir folder;
        const QString old = folder.filePath(QStringLiteral("IMG_1210.JPG"));
        if (taken)
            QVERIFY(writeAll(old, "old"));

        std::atomic<bool> done{false};
        CameraMediaTransfer::Downloaded result;
        CameraMediaTransfer::downloadInto(entry, folder.path(), AtomicFile::Existing(existing),
                                          [&](CameraMediaTransfer::Downloaded downloaded) {
                                              // The result is moved in before the flag is set, so
                                              // whoever sees `done` can read it from another
                                              // thread.
                                              result = std::move(downloaded);
                                              done = true;
                                          });
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
        // A refused or unusable entry still gets its place in the result, with an error instead of
        // a path.
        QCOMPARE(result.files.size(), 1);
        const StorageResult<QString>& file = result.files.first();
        if (written.front().isDigit()) {
            QVERIFY(!file.ok());
            QCOMPARE(int(file.error->kind), written.toInt());
        } else {
            QCOMPARE(file.value, folder.filePath(written));
            QCOMPARE(readAll(*file.value), bytes);
        }
        QCOMPARE(requestsFor("1013").size(), fetched ? 1 : 0);
        // Only Overwrite touches what had the name.
        if (taken)
            QCOMPARE(readAll(old),
                     existing == int(AtomicFile::Existing::Overwrite) ? bytes : QByteArray("old"));
        QCOMPARE(temporaries(folder.path()), QStringList());
    }

    // A manager gone before the box answers drops the last step instead of
    // touching what is left of it.
    void destroyedManagerDropsTheCompletion() {
        const QString entry = QStringLiteral("1208,/DCIM/100CANON/IMG_1208.JPG");
        m_box.box()->setRawReply("1013", successReply(picture('e')));
        Outcome dropped;
        // The box holds its reply until the manager is gone: the request
        // leaves only after the cache was looked at off this thread.
        QSemaphore managerGone;
        // A failed check returns from the test early. Without this guard the box would then wait
        // for good on a semaphore that is about to be destroyed.
        auto releaseBox = qScopeGuard([&] { managerGone.release(); });
        // The direct connection runs the handler in the thread that emits the signal, which holds
        // up the box there, before its reply. A queued call would let the reply go out first.
        const auto hold = connect(
            m_box.box(), &BoxSimulator::requestReceived, m_box.box(),
            [&](const QByteArray& header, const QByteArray&) {
                // Other requests pass, so the delete that follows is not held up.
                if (header.startsWith("1013,"))
                    managerGone.acquire();
            },
            Qt::DirectConnection);
        {
            // A manager of its own that can be destroyed at the end of this block, unlike the
            // shared one. It uses the same catalogue, so a record made by a late completion would
            // be visible below.
            ZUNOFileManager local(catalogue());
            local.getOriginalMediaDataWithRemotePath(entry, dropped.mediaCompletion());
            // The block must not end before the request is in the log, or the test would cover a
            // request dropped before it was sent.
            QTRY_COMPARE_WITH_TIMEOUT(requestsFor("1013").size(), 1, 10000);
        }
        // The guard is switched off first, so that the one held request gets exactly one permit.
        releaseBox.dismiss();
        managerGone.release();
        // The handler refers to the local semaphore and must not stay connected beyond this test.
        disconnect(hold);
        // The link serves one exchange after the other and both hops queue
        // on this thread in that order: once the second completes, the first
        // has had its turn.
        Outcome after;
        // Serves as a marker in the queue; whether this delete succeeds does not matter and is not
        // checked.
        files().deleteCameraMediaWithRemotePath(QStringLiteral("/DCIM/none.JPG"),
                                                after.statusCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(after.done, 10000);
        QCOMPARE(requestsFor("1013").size(), 1);
        QVERIFY(!dropped.done);
        QVERIFY(!files().photoWithPhotoID(entry));
    }

    void deleteRemovesLocalTraces() {
        const QString entry = QStringLiteral("1206,/DCIM/100CANON/IMG_1206.JPG");
        // Both local traces are made first, a thumbnail with its capture record and a photo, so
        // that their absence later is the work of the delete.
        QVERIFY(files().storeCaptureCacheWithData(QByteArray("thumb"), entry).ok());
        QVERIFY(files().storePhotoWithData(QByteArray("photo"), entry).ok());
        m_box.box()->setRawReply("1014", successReply("OK"));

        Outcome outcome;
        files().deleteCameraMediaWithRemotePath(entry, outcome.statusCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 10000);
        QVERIFY(!outcome.failed);
        QVERIFY(outcome.onMainThread);
        QVERIFY(!QFileInfo::exists(*files().localOriginalImagePathWithRemotePath(entry).value));
        QVERIFY(!QFileInfo::exists(*files().thumbImagePathWithRemotePath(entry).value));
        QVERIFY(!catalogue().captureWithCaptureID(CardEntry::fromBox(entry)));
        // The delete request carries the same full entry as a fetch does.
        QCOMPARE(requestsFor("1014").first().content, entry.toLatin1());

        // Nothing left locally: the card's answer still counts.
        Outcome again;
        files().deleteCameraMediaWithRemotePath(entry, again.statusCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(again.done, 10000);
        QVERIFY(!again.failed);
    }

    void failedDeleteTouchesNothing() {
        const QString entry = QStringLiteral("1207,/DCIM/100CANON/IMG_1207.JPG");
        QVERIFY(files().storeCaptureCacheWithData(QByteArray("thumb"), entry).ok());
        QVERIFY(files().storePhotoWithData(QByteArray("photo"), entry).ok());
        // The box refuses, so the picture is still on the card. Local files and the capture record
        // may go only after the box has agreed, otherwise they would be missing for a file that
        // still exists.
        m_box.box()->addFault("1014", FaultPlan::Fault{FaultPlan::Kind::Error, "locked", false});

        Outcome outcome;
        files().deleteCameraMediaWithRemotePath(entry, outcome.statusCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 10000);
        QVERIFY(outcome.failed);
        QVERIFY(outcome.failedTransfer(ZunoErrorCode::BoxError, QStringLiteral("locked")));
        QVERIFY(outcome.onMainThread);
        QVERIFY(QFileInfo::exists(*files().localOriginalImagePathWithRemotePath(entry).value));
        QVERIFY(QFileInfo::exists(*files().thumbImagePathWithRemotePath(entry).value));
        QVERIFY(catalogue().captureWithCaptureID(CardEntry::fromBox(entry)));
    }
};

QTEST_GUILESS_MAIN(TransferTest)
#include "tst_transfer.moc"
