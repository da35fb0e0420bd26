#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

namespace {

// A success reply carrying `body`; `announced` overrides the size field.
QByteArray successReply(const QByteArray& body, qsizetype announced = -1) {
    QByteArray header =
        QStringLiteral("2001,%1,0").arg(announced < 0 ? body.size() : announced).toLatin1();
    header.resize(20, '\0');
    return header + body;
}

QByteArray picture(char fill) {
    QByteArray bytes(200 * 1024, fill);
    bytes.replace(0, 4, "\xff\xd8\xff\xe1");
    return bytes;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The outcome of one storage operation that reports later.
struct Outcome {
    bool done = false;
    bool failed = false;
    bool onMainThread = false;
    std::optional<QByteArray> data;
    OptionalStorageError error;

    ZUNOFileManager::StatusCompletion statusCompletion() {
        return [this](const OptionalStorageError& e) {
            error = e;
            failed = e.has_value();
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            done = true;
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
        return error && error->kind == StorageError::Kind::TransferFailed && error->transfer &&
               error->transfer->code == code && error->transfer->description == text &&
               error->description == text;
    }
};

} // namespace

// Fetching, saving and deleting card files through a simulated box.
class TransferTest : public QObject {
    Q_OBJECT

    SimulatedBox m_box;

    ZUNOFileManager& files() { return ZUNOFileManager::sharedInstance(); }
    ZUNODataManager& catalogue() { return ZUNODataManager::sharedInstance(); }
    QList<BoxSimulator::Request> requestsFor(const char* code) {
        QList<BoxSimulator::Request> found;
        for (const auto& request : m_box.box()->requestLog()) {
            if (request.header.startsWith(QByteArray(code) + ','))
                found << request;
        }
        return found;
    }

private slots:
    void initTestCase() {
        isolateUserStores();
        QVERIFY(files().dirDevice().startsWith(QDir::homePath() + u'/'));
        QVERIFY(m_box.start());
    }

    void init() {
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
        QCOMPARE(requests.first().content, entry.toLatin1());

        // Asked again: from the cache, before the call returns, box untouched.
        m_box.box()->clearRequestLog();
        Outcome again;
        files().getOriginalMediaDataWithRemotePath(entry, again.mediaCompletion());
        QVERIFY(again.done);
        QCOMPARE(again.data, bytes);
        QVERIFY(requestsFor("1013").isEmpty());
    }

    void cutShortBodyIsNotStored() {
        const QString entry = QStringLiteral("1202,/DCIM/100CANON/IMG_1202.JPG");
        m_box.box()->setRawReply("1013", successReply(picture('b').left(5000), 200 * 1024));

        Outcome outcome;
        files().getOriginalMediaDataWithRemotePath(entry, outcome.mediaCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 10000);
        QVERIFY(outcome.failed);
        QVERIFY(!outcome.data);
        QCOMPARE(outcome.error->kind, StorageError::Kind::TransferFailed);
        QCOMPARE(outcome.error->transfer->code, ZunoErrorCode::ReplyCutShort);
        QVERIFY(QDir(files().dirPhotoCache())
                    .entryList({"*1202*"}, QDir::Files | QDir::Hidden)
                    .isEmpty());
        QVERIFY(!files().photoWithPhotoID(entry));

        Outcome save;
        files().saveMediaToMacWithRemotePath(entry, save.statusCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(save.done, 10000);
        QVERIFY(save.failed);
        QVERIFY(!QFileInfo::exists(*files().downloadPathWithRemotePath(entry).value));
    }

    void saveToMac() {
        const QString entry = QStringLiteral("1203,/DCIM/100CANON/IMG_1203.JPG");
        const QByteArray bytes = picture('c');
        m_box.box()->setRawReply("1013", successReply(bytes));
        ZUNODefaults::setAutoRename(true);

        Outcome fetched;
        files().saveMediaToMacWithRemotePath(entry, fetched.statusCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(fetched.done, 10000);
        QVERIFY(!fetched.failed);
        const QString download = files().dirImageDownload() + QStringLiteral("/1203,IMG_1203.JPG");
        QCOMPARE(readAll(download), bytes);
        QVERIFY(files().photoWithPhotoID(entry));

        // From the cache into a replaced download, at once.
        QFile::remove(download);
        ZUNODefaults::setAutoRename(false);
        Outcome cached;
        files().saveMediaToMacWithRemotePath(entry, cached.statusCompletion());
        QVERIFY(cached.done);
        QVERIFY(!cached.failed);
        QCOMPARE(readAll(files().dirImageDownload() + QStringLiteral("/IMG_1203.JPG")), bytes);
    }

    // A download folder that cannot take the file is a failure, whether the
    // data came from the cache or from the card.
    void failedDownloadWriteIsReported() {
        const QString blocker = QDir::home().filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        files().setDirImageDownload(blocker + QStringLiteral("/Downloads"));

        const QString entry = QStringLiteral("1204,/DCIM/100CANON/IMG_1204.JPG");
        m_box.box()->setRawReply("1013", successReply(picture('d')));
        Outcome fetched;
        files().saveMediaToMacWithRemotePath(entry, fetched.statusCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(fetched.done, 10000);
        QVERIFY(fetched.failed);
        QCOMPARE(fetched.error->kind, StorageError::Kind::WriteFailed);

        Outcome cached;
        files().saveMediaToMacWithRemotePath(entry, cached.statusCompletion());
        QVERIFY(cached.done);
        QVERIFY(cached.failed);
        QCOMPARE(cached.error->kind, StorageError::Kind::WriteFailed);
        QVERIFY(QFileInfo(*files().localOriginalImagePathWithRemotePath(entry).value).isFile());
    }

    void boxErrorIsAFailure() {
        const QString entry = QStringLiteral("1205,/DCIM/100CANON/IMG_1205.JPG");
        m_box.box()->addFault("1013", FaultPlan::Fault{FaultPlan::Kind::Error, "busy", false});
        Outcome outcome;
        files().saveMediaToMacWithRemotePath(entry, outcome.statusCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 10000);
        QVERIFY(outcome.failed);
        QVERIFY(outcome.failedTransfer(ZunoErrorCode::BoxError, QStringLiteral("busy")));
        QVERIFY(!QFileInfo::exists(*files().localOriginalImagePathWithRemotePath(entry).value));

        Outcome fetch;
        m_box.box()->addFault("1013", FaultPlan::Fault{FaultPlan::Kind::Error, "gone", false});
        files().getOriginalMediaDataWithRemotePath(entry, fetch.mediaCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(fetch.done, 10000);
        QVERIFY(fetch.failedTransfer(ZunoErrorCode::BoxError, QStringLiteral("gone")));
    }

    void unsafeEntryIsNotFetched() {
        Outcome outcome;
        files().getOriginalMediaDataWithRemotePath(QStringLiteral("/DCIM/.."),
                                                   outcome.mediaCompletion());
        QVERIFY(outcome.done);
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.error->kind, StorageError::Kind::UnsafeName);
        QVERIFY(requestsFor("1013").isEmpty());
    }

    // A manager gone before the box answers drops the last step instead of
    // touching what is left of it.
    void destroyedManagerDropsTheCompletion() {
        const QString entry = QStringLiteral("1208,/DCIM/100CANON/IMG_1208.JPG");
        m_box.box()->setRawReply("1013", successReply(picture('e')));
        Outcome dropped;
        {
            ZUNOFileManager local(catalogue());
            local.getOriginalMediaDataWithRemotePath(entry, dropped.mediaCompletion());
        }
        // The link serves one exchange after the other and both hops queue
        // on this thread in that order: once the second completes, the first
        // has had its turn.
        Outcome after;
        files().deleteCameraMediaWithRemotePath(QStringLiteral("/DCIM/none.JPG"),
                                                after.statusCompletion());
        QTRY_VERIFY_WITH_TIMEOUT(after.done, 10000);
        QCOMPARE(requestsFor("1013").size(), 1);
        QVERIFY(!dropped.done);
        QVERIFY(!files().photoWithPhotoID(entry));
    }

    void deleteRemovesLocalTraces() {
        const QString entry = QStringLiteral("1206,/DCIM/100CANON/IMG_1206.JPG");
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
