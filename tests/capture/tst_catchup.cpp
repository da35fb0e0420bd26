// What the camera wrote while the link was down reaches the computer once:
// the catch-up after the connection chain, the capture records, the
// downloads left waiting. Real loopback box (restarted, its Wi-Fi dropped, a
// computer "asleep"), real catalogue, the intake as the workspace runs it.
#include "FreshIntake.h"
#include "FullDisk.h"
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/CaptureIntake.h"
#include "capture/CaptureRecovery.h"
#include "capture/CardOrder.h"
#include "capture/CardSync.h"
#include "capture/EventPoller.h"
#include "core/CameraIdentification.h"
#include "core/ConnectionChain.h"
#include "link/commands/CameraSendCMDClient.h"
#include "link/runner/SocketSemaphore.h"
#include "sim/CardStore.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
constexpr int kWait = 60000;

ZUNOFileManager& files() {
    return ZUNOFileManager::sharedInstance();
}
ZUNODataManager& catalogue() {
    return ZUNODataManager::sharedInstance();
}
} // namespace

class TestCatchUp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void order_data();
    void order();
    void stripOrder();
    void firstSessionOnlyRecordsTheStart();
    void boxRestartedMidBurst();
    void restartBetweenRequestsIsFoundByTheGap();
    void burstEndedWhileTheBoxRestarted();
    void eventsBeforeTheFirstCatchUpCountAsTaken();
    void wifiDroppedWhileShooting();
    void computerSleptPastTheSilenceLimit();
    void waitingDownloadsResumeOnce();
    void missingThumbnailIsTakenAgain();
    void fullDiskDownloadsWaitForRoom();
    void syncKeepsWhatItCouldNotRecord();

private:
    // The workspace's pieces: the intake, fed by the event flag, and the
    // recovery, run after every completed connection chain.
    struct Workspace {
        CaptureIntake intake{files()};
        CaptureRecovery recovery{intake, files(), catalogue()};
        QSignalSpy caughtUp{&recovery, &CaptureRecovery::caughtUp};
        QMetaObject::Connection chain;
        Workspace() {
            chain = QObject::connect(ConnectionChain::sharedInstance(),
                                     &ConnectionChain::chainFinished, &recovery, [this](long s) {
                                         if (s == 2)
                                             recovery.linkBack();
                                     });
        }
        ~Workspace() { QObject::disconnect(chain); }
        bool idle() const {
            return !recovery.isCatchingUp() && !recovery.queue().isRunning() &&
                   intake.state() == CaptureIntake::State::Idle && !intake.hasPending();
        }
    };
    // The link is back: the chain runs, then the catch-up and the queue.
    bool reconnect(Workspace& workspace);
    // The event path, as the workspace's monitor runs it, until `until`.
    bool followEvents(Workspace& workspace, const std::function<bool()>& until) {
        return QTest::qWaitFor(
            [&] {
                if (workspace.intake.state() == CaptureIntake::State::Idle)
                    workspace.intake.fetchEvents();
                return until();
            },
            kWait);
    }
    // The camera's own shutter, `count` times, on the box's manual clock.
    void shoot(int count) {
        m_box.box()->setAutoShoot(1000);
        m_box.box()->clock().advance(1000 * count + 500);
        m_box.box()->setAutoShoot(0);
    }
    // Lets the event path take in whatever the card reports, as the
    // workspace's monitor would, until the box has nothing new and
    // everything has settled.
    bool settle(Workspace& workspace);
    QString camera() const {
        return CameraIdentification::catalogueKey(
            QString::fromUtf8(m_box.box()->camera()->summaryBody()), ZUNODefaults::cameraModel(),
            ZUNODefaults::cameraName());
    }
    QStringList card() const {
        return CardStore::existing(m_box.box()->camera())->entries(m_box.box()->clock().nowMs());
    }
    // Every picture newer than `start` is in the catalogue and the strip once
    // and, when downloads are on, once in the download folder with the
    // card's bytes.
    void verifyEachOnce(const QString& start, bool downloaded);

    // One run of the CLI's sync, to its end.
    static CardSync::Result sync(QStringList* downloaded = nullptr) {
        CardSync sync(files(), catalogue());
        std::optional<CardSync::Result> result;
        QObject::connect(&sync, &CardSync::finished,
                         [&result](const CardSync::Result& r) { result = r; });
        QObject::connect(&sync, &CardSync::downloaded,
                         [downloaded](const QString& entry, bool ok, const QString&) {
                             if (ok && downloaded)
                                 *downloaded << entry;
                         });
        sync.run(false);
        if (!QTest::qWaitFor([&result] { return result.has_value(); }, kWait))
            return {0, 0, false, {}, u"no end"_s};
        return *result;
    }

    SimulatedBox m_box;
};

void TestCatchUp::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestCatchUp::init() {
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Up, kWait);
    CardStore::setLayoutForNewCards(CardLayout{});
    // Each case a camera of its own (another seed, another serial number),
    // which this computer never saw.
    static quint32 seed = 23000;
    m_box.box()->setSeed(++seed);
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    freshIntake(/*autoDownload=*/true);
}

void TestCatchUp::cleanup() {
    SocketSemaphore::sharedInstance()->setSilenceLimitMs(0);
    m_box.box()->setAutoShoot(0);
}

bool TestCatchUp::reconnect(Workspace& workspace) {
    const qsizetype before = workspace.caughtUp.size();
    ConnectionChain::sharedInstance()->detectCamera(false);
    return QTest::qWaitFor([&] { return workspace.caughtUp.size() > before; }, kWait) &&
           settle(workspace);
}

bool TestCatchUp::settle(Workspace& workspace) {
    return QTest::qWaitFor(
        [&] {
            if (!workspace.idle())
                return false;
            if (!m_box.filesWaiting())
                return true;
            workspace.intake.fetchEvents();
            return false;
        },
        kWait);
}

void TestCatchUp::verifyEachOnce(const QString& start, bool downloaded) {
    const QStringList expected = CardOrder::newerThan(card(), start);
    QVERIFY(!expected.isEmpty());

    QStringList strip;
    for (const Capture& capture : catalogue().allThumbArray())
        strip << capture.remotePath;
    QStringList sortedStrip = strip;
    sortedStrip.sort();
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    QCOMPARE(sortedStrip, sortedExpected);
    QCOMPARE(catalogue().allCapture().size(), expected.size());

    const QDir folder(files().dirImageDownload());
    const QStringList saved = folder.entryList(QDir::Files);
    QCOMPARE(saved.size(), downloaded ? expected.size() : 0);
    const auto onCard = CardStore::existing(m_box.box()->camera());
    for (const QString& entry : expected) {
        const auto progress = catalogue().captureProgress(camera(), entry);
        QVERIFY2(progress, qPrintable(entry));
        QVERIFY(progress->thumbnail);
        QCOMPARE(progress->downloaded, downloaded);
        if (!downloaded)
            continue;
        const QString name = CardEntry::fromBox(entry).fileName();
        QVERIFY2(saved.contains(name), qPrintable(name));
        QCOMPARE(QFileInfo(folder.filePath(name)).size(),
                 onCard->fullFile(entry, m_box.box()->clock().nowMs())->size());
    }
    QCOMPARE(catalogue().pendingDownloads(camera()).size(), 0);
}

void TestCatchUp::order_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("than");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("follows"); // written right after `than`
    QTest::newRow("next key") << u"1010,/DCIM/100CANON/IMG_0002.JPG"_s
                              << u"1009,/DCIM/100CANON/IMG_0009.JPG"_s << true << true;
    QTest::newRow("key skipped") << u"1012,/DCIM/100CANON/IMG_0007.JPG"_s
                                 << u"1009,/DCIM/100CANON/IMG_0006.JPG"_s << true << false;
    QTest::newRow("key beats the name") << u"999,/DCIM/100CANON/IMG_0009.JPG"_s
                                        << u"1000,/DCIM/100CANON/IMG_0001.JPG"_s << false << false;
    QTest::newRow("same entry") << u"1000,/DCIM/100CANON/IMG_0001.JPG"_s
                                << u"1000,/DCIM/100CANON/IMG_0001.JPG"_s << false << false;
    QTest::newRow("bare paths by name")
        << u"/DCIM/100NIKON/DSC_0012.JPG"_s << u"/DCIM/100NIKON/DSC_0011.NEF"_s << true << true;
    QTest::newRow("the JPEG of a RAW")
        << u"/DCIM/100NIKON/DSC_0012.JPG"_s << u"/DCIM/100NIKON/DSC_0012.NEF"_s << false << true;
    QTest::newRow("a movie counts on")
        << u"/DCIM/100NIKON/DSC_0014.MOV"_s << u"/DCIM/100NIKON/DSC_0013.JPG"_s << true << true;
    QTest::newRow("number skipped")
        << u"/DCIM/100NIKON/DSC_0015.JPG"_s << u"/DCIM/100NIKON/DSC_0012.JPG"_s << true << false;
    QTest::newRow("new folder counting on")
        << u"/DCIM/101NIKON/DSC_0013.JPG"_s << u"/DCIM/100NIKON/DSC_0012.JPG"_s << true << true;
    QTest::newRow("new folder from one")
        << u"/DCIM/101NIKON/DSC_0001.JPG"_s << u"/DCIM/100NIKON/DSC_9999.JPG"_s << true << false;
    QTest::newRow("no number") << u"/DCIM/100NIKON/PICT.JPG"_s << u"/DCIM/100NIKON/DSC_0012.JPG"_s
                               << true << false;
    QTest::newRow("key not a number") << u"abc,/DCIM/100CANON/IMG_0003.JPG"_s
                                      << u"1000,/DCIM/100CANON/IMG_0002.JPG"_s << true << true;
    QTest::newRow("after an empty card")
        << u"/DCIM/100NIKON/DSC_0001.JPG"_s << QString() << true << false;
}

void TestCatchUp::order() {
    QFETCH(QString, entry);
    QFETCH(QString, than);
    QFETCH(bool, newer);
    QFETCH(bool, follows);
    QCOMPARE(CardOrder::isNewer(entry, than), newer);
    QCOMPARE(CardOrder::follows(entry, than), follows);
}

void TestCatchUp::stripOrder() {
    // Keys as numbers, not text; entries without a key after, by folder and
    // name; equal entries keep their order.
    const QStringList entries{
        u"999,/DCIM/100CANON/IMG_0009.JPG"_s,  u"/DCIM/100CANON/IMG_0003.JPG"_s,
        u"1001,/DCIM/100CANON/IMG_0011.JPG"_s, u"/DCIM/101CANON/IMG_0001.JPG"_s,
        u"1000,/DCIM/100CANON/IMG_0010.JPG"_s, u"abc,/DCIM/100CANON/IMG_0004.JPG"_s};
    QCOMPARE(
        CardOrder::newestFirst(entries),
        (QStringList{u"1001,/DCIM/100CANON/IMG_0011.JPG"_s, u"1000,/DCIM/100CANON/IMG_0010.JPG"_s,
                     u"999,/DCIM/100CANON/IMG_0009.JPG"_s, u"/DCIM/101CANON/IMG_0001.JPG"_s,
                     u"abc,/DCIM/100CANON/IMG_0004.JPG"_s, u"/DCIM/100CANON/IMG_0003.JPG"_s}));
    QList<Capture> captures(2);
    captures[0].remotePath = u"/DCIM/100CANON/IMG_0003.JPG"_s;
    captures[0].localPath = u"/first"_s;
    captures[1].remotePath = captures[0].remotePath;
    const QList<Capture> sorted = CardOrder::newestFirst(captures);
    QCOMPARE(sorted.first().localPath, u"/first"_s);
}

void TestCatchUp::firstSessionOnlyRecordsTheStart() {
    m_box.box()->clock().setManual(true);
    Workspace workspace;
    QVERIFY(reconnect(workspace));
    // What was on the card before stays there.
    QCOMPARE(workspace.caughtUp.last().first().toInt(), 0);
    QCOMPARE(*catalogue().lastSeenEntry(camera()).value, CardOrder::newest(card()));
    QVERIFY(catalogue().allCapture().isEmpty());
    const QString start = CardOrder::newest(card());

    // Three pictures taken by the camera's own shutter, no event fetched.
    shoot(3);
    m_box.box()->clock().setManual(false);
    QVERIFY(reconnect(workspace));
    QCOMPARE(workspace.caughtUp.last().first().toInt(), 3);
    verifyEachOnce(start, true);

    // Once in is in: the next catch-up finds nothing.
    m_box.box()->clearRequestLog();
    QVERIFY(reconnect(workspace));
    QCOMPARE(workspace.caughtUp.last().first().toInt(), 0);
    QVERIFY(m_box.loggedRequestsWithCodes({u"1012"_s, u"1013"_s}).isEmpty());
    verifyEachOnce(start, true);
}

void TestCatchUp::boxRestartedMidBurst() {
    Workspace workspace;
    QVERIFY(reconnect(workspace));
    const QString start = CardOrder::newest(card());
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(1034, [](auto, auto) {});
    QSignalSpy stored(&workspace.intake, &CaptureIntake::thumbnailStored);
    // The event path takes some of the burst in; then the box loses power.
    QVERIFY(followEvents(workspace, [&] { return !stored.isEmpty(); }));
    m_box.box()->restartBox(1500);
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Away, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Up, kWait);
    QVERIFY(reconnect(workspace));
    QVERIFY(workspace.caughtUp.last().first().toInt() > 0);
    verifyEachOnce(start, true);
    QCOMPARE(CardOrder::newerThan(card(), start).size(), 10); // the whole burst
}

void TestCatchUp::restartBetweenRequestsIsFoundByTheGap() {
    m_box.box()->clock().setManual(true);
    Workspace workspace;
    QVERIFY(reconnect(workspace));
    const QString start = CardOrder::newest(card());
    // Pictures one after the other are no gap: the card is not listed.
    m_box.box()->clearRequestLog();
    shoot(2);
    QVERIFY(settle(workspace));
    QCOMPARE(workspace.caughtUp.size(), 1);
    QVERIFY(m_box.loggedRequestsWithCodes({u"1038"_s}).isEmpty());

    // The box restarts between two requests: none fails, so no chain runs,
    // and the new box reports none of the three taken meanwhile.
    m_box.box()->restartBox(300);
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Away, kWait);
    shoot(3);
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Up, kWait);
    // The next one's event list skips them: the catch-up finds them.
    shoot(1);
    QVERIFY(followEvents(workspace, [&] { return workspace.caughtUp.size() > 1; }));
    QVERIFY(settle(workspace));
    QCOMPARE(workspace.caughtUp.size(), 2);
    QCOMPARE(workspace.caughtUp.last().first().toInt(), 3);
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1038"_s}).size(), 1);
    m_box.box()->clock().setManual(false);
    verifyEachOnce(start, true);
}

void TestCatchUp::burstEndedWhileTheBoxRestarted() {
    m_box.box()->clock().setManual(true);
    Workspace workspace;
    QVERIFY(reconnect(workspace));
    const QString start = CardOrder::newest(card());
    // The workspace's polls after a capture, and the card compared once
    // they go quiet.
    ManualClock clock;
    EventPoller poller(workspace.intake, nullptr, clock);
    QObject::connect(&poller, &EventPoller::pollingChanged, &workspace.recovery, [&](bool polling) {
        if (!polling)
            workspace.recovery.captureQuiet();
    });
    poller.captureEnded();
    // The rest of the burst lands while the box restarts; no picture after
    // it shows a gap.
    m_box.box()->restartBox(300);
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Away, kWait);
    shoot(3);
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Up, kWait);
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (workspace.intake.state() == CaptureIntake::State::Idle)
                clock.advance(EventPoller::kIntervalMs);
            return !poller.isPolling();
        },
        kWait));
    QTRY_COMPARE_WITH_TIMEOUT(workspace.caughtUp.size(), 2, kWait);
    QCOMPARE(workspace.caughtUp.last().first().toInt(), 3);
    QVERIFY(settle(workspace));
    m_box.box()->clock().setManual(false);
    verifyEachOnce(start, true);
}

void TestCatchUp::eventsBeforeTheFirstCatchUpCountAsTaken() {
    m_box.box()->clock().setManual(true);
    QString start;
    {
        Workspace before;
        QVERIFY(reconnect(before));
        start = CardOrder::newest(card());
    }
    // Taken while the application was closed; the box still reports them,
    // and at the next start the event list brings them before the catch-up
    // has named the camera.
    shoot(2);
    m_box.box()->clearRequestLog();
    Workspace workspace;
    QVERIFY(settle(workspace));
    QCOMPARE(catalogue().allCapture().size(), 2);
    QVERIFY(reconnect(workspace));
    QCOMPARE(workspace.caughtUp.last().first().toInt(), 0);
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1012"_s}).size(), 2);
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1013"_s}).size(), 2);
    m_box.box()->clock().setManual(false);
    verifyEachOnce(start, true);
}

void TestCatchUp::wifiDroppedWhileShooting() {
    SocketSemaphore::sharedInstance()->setSilenceLimitMs(800);
    Workspace workspace;
    QVERIFY(reconnect(workspace));
    const QString start = CardOrder::newest(card());
    m_box.box()->setAutoShoot(400);
    QSignalSpy stored(&workspace.intake, &CaptureIntake::thumbnailStored);
    QVERIFY(followEvents(workspace, [&] { return stored.size() >= 2; }));
    m_box.box()->dropWifi(1200, 1200);
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Silent, kWait);
    // The intake goes on asking meanwhile, as the workspace would.
    QVERIFY(
        followEvents(workspace, [&] { return m_box.box()->reach() == BoxSimulator::Reach::Up; }));
    QVERIFY(reconnect(workspace));
    m_box.box()->setAutoShoot(0);
    // Whatever the camera wrote after the catch-up comes by the events.
    QTest::qWait(800);
    QVERIFY(settle(workspace));
    verifyEachOnce(start, true);
}

void TestCatchUp::computerSleptPastTheSilenceLimit() {
    SocketSemaphore::sharedInstance()->setSilenceLimitMs(500);
    Workspace workspace;
    QVERIFY(reconnect(workspace));
    const QString start = CardOrder::newest(card());
    m_box.box()->setAutoShoot(300);
    QSignalSpy stored(&workspace.intake, &CaptureIntake::thumbnailStored);
    QVERIFY(followEvents(workspace, [&] { return !stored.isEmpty(); }));

    // The link thread stops (the computer sleeps) with work under way, for
    // longer than the silence limit; the camera goes on.
    QObject sleeper;
    sleeper.moveToThread(SocketSemaphore::sharedInstance()->linkThread());
    QSemaphore wake;
    QMetaObject::invokeMethod(&sleeper, [&wake] { wake.acquire(); });
    QTest::qWait(1500);
    wake.release();
    QVERIFY(reconnect(workspace));
    m_box.box()->setAutoShoot(0);
    QTest::qWait(600);
    QVERIFY(settle(workspace));
    verifyEachOnce(start, true);
    QMetaObject::invokeMethod(
        &sleeper, [&sleeper] { sleeper.moveToThread(QCoreApplication::instance()->thread()); },
        Qt::BlockingQueuedConnection);
}

void TestCatchUp::waitingDownloadsResumeOnce() {
    m_box.box()->clock().setManual(true);
    // One workspace at a time, as in the application: a run that ended
    // leaves its queue in the catalogue only.
    auto workspace = std::make_unique<Workspace>();
    QVERIFY(reconnect(*workspace));
    const QString start = CardOrder::newest(card());
    shoot(3);
    // Every download breaks midway: the intake tries each, the queue the
    // first again, and all three wait, with the reason.
    QVERIFY(m_box.box()->addFault(u"1013=reset:100"_s, false));
    QVERIFY(reconnect(*workspace));
    QCOMPARE(workspace->caughtUp.last().first().toInt(), 3);
    QCOMPARE(workspace->recovery.queue().waiting(), 3);
    QVERIFY(workspace->recovery.queue().lastFailure().contains(u"broke"_s));
    QVERIFY(QDir(files().dirImageDownload()).entryList(QDir::Files).isEmpty());

    // The next start resumes them, and takes nothing else again.
    m_box.box()->clearFaults();
    m_box.box()->clearRequestLog();
    workspace = std::make_unique<Workspace>();
    QVERIFY(reconnect(*workspace));
    QCOMPARE(workspace->caughtUp.last().first().toInt(), 0);
    QCOMPARE(workspace->recovery.queue().waiting(), 0);
    QVERIFY(workspace->recovery.queue().lastFailure().isEmpty());
    QVERIFY(m_box.loggedRequestsWithCodes({u"1012"_s}).isEmpty());
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1013"_s}).size(), 3);
    verifyEachOnce(start, true);

    // A file that reached the folder, its record lost to a quit, waits
    // again; saved again, the folder keeps the one copy.
    const QString first = CardOrder::newerThan(card(), start).first();
    auto progress = *catalogue().captureProgress(camera(), first);
    progress.downloaded = false;
    QVERIFY(!catalogue().setCaptureProgress(progress));
    workspace = std::make_unique<Workspace>();
    QVERIFY(reconnect(*workspace));
    QCOMPARE(workspace->recovery.queue().waiting(), 0);
    m_box.box()->clock().setManual(false);
    verifyEachOnce(start, true);
}

void TestCatchUp::missingThumbnailIsTakenAgain() {
    m_box.box()->clock().setManual(true);
    Workspace workspace;
    QVERIFY(reconnect(workspace));
    const QString start = CardOrder::newest(card());
    shoot(2);
    // Every thumbnail refused: both are skipped after their three attempts,
    // seen but not in the strip, though the last seen file moved past them.
    QVERIFY(m_box.box()->addFault(u"1012=error:Card busy"_s, false));
    QVERIFY(reconnect(workspace));
    QCOMPARE(workspace.caughtUp.last().first().toInt(), 2);
    QVERIFY(catalogue().allCapture().isEmpty());
    QCOMPARE(*catalogue().lastSeenEntry(camera()).value, CardOrder::newest(card()));

    // Their downloads came; one is deleted from the folder since.
    const QStringList taken = CardOrder::newerThan(card(), start);
    QCOMPARE(taken.size(), 2);
    const QDir folder(files().dirImageDownload());
    QVERIFY(QFile::remove(folder.filePath(CardEntry::fromBox(taken.first()).fileName())));

    // Fetched again, they are no news: the count is of pictures taken
    // while the link was down. The download still there is not done again;
    // the one that went is.
    m_box.box()->clearFaults();
    m_box.box()->clearRequestLog();
    QSignalSpy saved(&workspace.intake, &CaptureIntake::fullFileSaved);
    QVERIFY(reconnect(workspace));
    QCOMPARE(workspace.caughtUp.last().first().toInt(), 0);
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1012"_s}).size(), 2);
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1013"_s}).size(), 1);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toString(), taken.first());
    m_box.box()->clock().setManual(false);
    verifyEachOnce(start, true);
}

void TestCatchUp::fullDiskDownloadsWaitForRoom() {
    m_box.box()->clock().setManual(true);
    Workspace workspace;
    QVERIFY(reconnect(workspace));
    const QString start = CardOrder::newest(card());
    shoot(2);
    const QString folder = files().dirImageDownload();
    QVERIFY(QDir().mkpath(folder));
    {
        FullDisk disk(folder);
        if (!disk.mounted())
            QSKIP("no small file system to fill here");
        QVERIFY(disk.fill());
        QVERIFY(reconnect(workspace));
        QCOMPARE(workspace.recovery.queue().waiting(), 2);
        QVERIFY(workspace.recovery.queue().lastFailure().contains(disk.reason()));
    }
    // Room again, and the link never went: the next picture's intake run
    // brings the queue along.
    shoot(1);
    QVERIFY(settle(workspace));
    QTRY_COMPARE_WITH_TIMEOUT(workspace.recovery.queue().waiting(), 0, kWait);
    QVERIFY(settle(workspace));
    m_box.box()->clock().setManual(false);
    verifyEachOnce(start, true);
}

QTEST_GUILESS_MAIN(TestCatchUp)
#include "tst_catchup.moc"

void TestCatchUp::syncKeepsWhatItCouldNotRecord() {
    m_box.box()->clock().setManual(true);
    QVERIFY(sync().error.isEmpty());
    const QString start = CardOrder::newest(card());
    shoot(3);

    // The pictures' records are refused (a full disk), the camera's mark is not.
    {
        QSqlDatabase side = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"side"_s);
        side.setDatabaseName(catalogue().storePath());
        QVERIFY(side.open());
        QVERIFY(
            QSqlQuery(side).exec(u"CREATE TRIGGER refuse BEFORE INSERT ON CaptureState "
                                 "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"_s));
    }
    QSqlDatabase::removeDatabase(u"side"_s);
    QVERIFY(!sync().error.isEmpty());
    {
        QSqlDatabase side = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"side"_s);
        side.setDatabaseName(catalogue().storePath());
        QVERIFY(side.open());
        QVERIFY(QSqlQuery(side).exec(u"DROP TRIGGER refuse"_s));
    }
    QSqlDatabase::removeDatabase(u"side"_s);

    // The next run takes every picture the failed one did not.
    QStringList downloaded;
    const CardSync::Result retaken = sync(&downloaded);
    QVERIFY(retaken.error.isEmpty());
    QCOMPARE(downloaded, CardOrder::newerThan(card(), start));
}
