// The capture intake against the simulated box over loopback, with a real
// catalogue in a temporary folder: the filters, the duplicates ring, the
// thumbnail attempts, the full files, and a capture reported by the event
// flag reaching the strip and the download folder.
#include "FreshIntake.h"
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/CaptureIntake.h"
#include "capture/CaptureThumbnail.h"
#include "link/commands/TriggerPhotographSocketClient.h"
#include "sim/CardStore.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// An entry is a key, a comma and the card path. The first two share the file name IMG_0001.JPG in
// different folders, which is what makes them duplicates; the CR2 differs from them by its
// extension.
const QString kFirst = u"3000,/DCIM/100CANON/IMG_0001.JPG"_s;
const QString kFirstCopy = u"3001,/DCIM/101CANON/IMG_0001.JPG"_s;
const QString kFirstRaw = u"3002,/DCIM/100CANON/IMG_0001.CR2"_s;
const QString kSecond = u"3003,/DCIM/100CANON/IMG_0002.JPG"_s;
const QString kThird = u"3004,/DCIM/100CANON/IMG_0003.JPG"_s;
// Milliseconds, as an upper limit. The waits end as soon as their condition holds, so a generous
// value costs time only when a test fails.
constexpr int kWait = 20000;

// Reads the catalogue's own order, which the tests expect to be newest first.
QStringList captured() {
    QStringList entries;
    for (const Capture& capture : ZUNODataManager::sharedInstance().allThumbArray())
        entries << capture.remotePath;
    return entries;
}
} // namespace

class TestIntake : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void rawFilter_data();
    void rawFilter();
    void duplicatesAndRawGoNowhere();
    void ringForgetsAfterTwenty();
    void listDuringARunIsTakenAfterIt();
    void thumbnailAttempts_data();
    void thumbnailAttempts();
    void noThumbnailsRecordNothing();
    void thumbnailStepOutcome_data();
    void thumbnailStepOutcome();
    void overtakenThumbnailStepWritesNothing();
    void eventFlagBringsTheCaptureIn();
    void emptyOrFailedFetchReopensEvents();
    void unansweredFetchGivesTheStripBack();

private:
    void useCard(const CardLayout& layout) {
        CardStore::setLayoutForNewCards(layout);
        m_box.reset();
        identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    }
    // Thumbnails are asked for by the card path, without the key.
    static QString cardPath(const QString& entry) { return entry.section(u',', 1); }
    // The contents of the requests with this code the box received.
    QStringList requests(const QString& code) const { return m_box.loggedContentsOf(code); }
    ZUNOFileManager& files() { return ZUNOFileManager::sharedInstance(); }
    SimulatedBox m_box;
};

void TestIntake::initTestCase() {
    // This has to come first: init() empties caches and deletes the download folder, which must
    // not happen to the user's own data.
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestIntake::init() {
    useCard(CardLayout::parse(u"album").value());
    freshIntake(/*autoDownload=*/false);
    m_box.box()->clearRequestLog();
}

// The extension decides, in either case of letters; a name without one is not RAW.
void TestIntake::rawFilter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("raw");
    QTest::newRow("CR2") << u"IMG_0001.CR2"_s << true;
    QTest::newRow("cr3 lower case") << u"IMG_0001.cr3"_s << true;
    QTest::newRow("NEF") << u"DSC_0001.NEF"_s << true;
    QTest::newRow("RAW") << u"P_1.RAW"_s << true;
    QTest::newRow("JPG") << u"IMG_0001.JPG"_s << false;
    QTest::newRow("movie") << u"MVI_0004.MOV"_s << false;
    QTest::newRow("no extension") << u"README"_s << false;
}

void TestIntake::rawFilter() {
    QFETCH(QString, name);
    QFETCH(bool, raw);
    QCOMPARE(CaptureIntake::isRawName(name), raw);
}

void TestIntake::duplicatesAndRawGoNowhere() {
    CaptureIntake intake(files());
    QSignalSpy finished(&intake, &CaptureIntake::finished);
    // The four entries take three paths: kFirst and kSecond are new, kFirstCopy repeats a file
    // name already in the ring, and the CR2 is dropped by the RAW filter.
    intake.take({kFirst, kFirstCopy, kFirstRaw, kSecond});
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    QCOMPARE(finished.first().first().toStringList(), (QStringList{kFirst, kSecond}));
    // The copy on the second card is remembered for a delete, the RAW file
    // is not taken in at all.
    QCOMPARE(intake.ignoreList(), QStringList{kFirstCopy});
    QCOMPARE(intake.duplicatesOf(kFirst), QStringList{kFirstCopy});
    QCOMPARE(requests(u"1012"_s), (QStringList{cardPath(kFirst), cardPath(kSecond)}));
    QCOMPARE(captured(), (QStringList{kSecond, kFirst}));
    QVERIFY(!RunFlags::sharedInstance().isPushDownloadImageList());

    // The same names again: nothing fetched, both to the ignore list.
    intake.take({kFirst, kSecond});
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);
    QCOMPARE(finished.last().first().toStringList(), QStringList{});
    // The log was not cleared in between, so 2 means that the second run added no request.
    QCOMPARE(requests(u"1012"_s).size(), 2);
    QCOMPARE(intake.ignoreList(), (QStringList{kFirstCopy, kFirst, kSecond}));

    // With RAW thumbnails wanted, the RAW file comes in.
    ZUNODefaults::setIgnoreRawThumbnails(false);
    // This works because the earlier run filtered the CR2 out before it reached the ring. Had its
    // name been remembered then, it would count as a duplicate now.
    intake.take({kFirstRaw});
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, kWait);
    QCOMPARE(finished.last().first().toStringList(), QStringList{kFirstRaw});
}

void TestIntake::ringForgetsAfterTwenty() {
    CaptureIntake intake(files());
    ZUNODefaults::setAutoThumbnails(false); // the ring only, no fetches
    QSignalSpy finished(&intake, &CaptureIntake::finished);
    QStringList names;
    // Fills the ring exactly, so the first name sits in the slot that the next new name will take.
    for (int i = 0; i < CaptureIntake::kRingLength; ++i)
        names << u"/DCIM/100CANON/IMG_%1.JPG"_s.arg(100 + i);
    intake.take(names);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    // The repeats are deliberate: the same name is refused before the new one arrives and accepted
    // after it, within a single list.
    intake.take({names.first(), u"/DCIM/100CANON/IMG_0999.JPG"_s, names.first()});
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);
    // The first name is still in the ring; the new one pushes it out, so
    // the third entry is taken in again.
    QCOMPARE(finished.last().first().toStringList(),
             (QStringList{u"/DCIM/100CANON/IMG_0999.JPG"_s, names.first()}));
    QCOMPARE(intake.ignoreList(), QStringList{names.first()});
}

void TestIntake::listDuringARunIsTakenAfterIt() {
    CaptureIntake intake(files());
    QSignalSpy finished(&intake, &CaptureIntake::finished);
    intake.take({kFirst});
    // take() starts the run before it returns, so the state can be checked without going through
    // the event loop.
    QCOMPARE(intake.state(), CaptureIntake::State::Thumbnails);
    intake.take({kSecond}); // the CLI, or a fetch, while thumbnails come in
    // The second list waits its turn and gets a finished signal of its own; it is neither dropped
    // nor merged into the first.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);
    QCOMPARE(finished.at(0).first().toStringList(), QStringList{kFirst});
    QCOMPARE(finished.at(1).first().toStringList(), QStringList{kSecond});
    QCOMPARE(requests(u"1012"_s), (QStringList{cardPath(kFirst), cardPath(kSecond)}));
    QCOMPARE(intake.state(), CaptureIntake::State::Idle);
}

void TestIntake::thumbnailAttempts_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("recorded");
    // Two failures use up two attempts and the third succeeds. A count of -1 stands for a fault
    // that does not go away, so the limit of three attempts ends it.
    QTest::newRow("fails twice, then succeeds") << 2 << 3 << true;
    QTest::newRow("always fails: three attempts") << -1 << 3 << false;
}

void TestIntake::thumbnailAttempts() {
    QFETCH(int, failures);
    QFETCH(int, attempts);
    QFETCH(bool, recorded);
    CardLayout layout = CardLayout::parse(u"album").value();
    // The fault is tied to one path, so the pictures before and after it show whether a failure
    // spills over to its neighbours.
    layout.thumbnailFaults.insert(u"/DCIM/100CANON/IMG_0002.JPG"_s, failures);
    useCard(layout);
    CaptureIntake intake(files());
    QSignalSpy stored(&intake, &CaptureIntake::thumbnailStored);
    QSignalSpy failed(&intake, &CaptureIntake::thumbnailFailed);
    QSignalSpy finished(&intake, &CaptureIntake::finished);
    intake.take({kFirst, kSecond, kThird});
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    QCOMPARE(requests(u"1012"_s).count(cardPath(kSecond)), attempts);
    QCOMPARE(requests(u"1012"_s).count(cardPath(kFirst)), 1);
    // The retries come before the next picture is asked for, and giving up on one does not stop
    // the rest of the list.
    QCOMPARE(requests(u"1012"_s).last(), cardPath(kThird));
    QCOMPARE(stored.size(), recorded ? 3 : 2);
    QCOMPARE(failed.size(), recorded ? 0 : 1);
    // A failed fetch leaves no record and no empty file behind.
    QCOMPARE(captured().contains(kSecond), recorded);
    const QString cached =
        QDir(files().dirCaptureCache()).filePath(ZUNOFileManager::thumbNameWithPath(kSecond));
    QCOMPARE(QFileInfo::exists(cached), recorded);
    // For the recorded row this is 3 - 3 + 2 = 2: the two failures are still counted after the
    // later successes. After giving up, the counter is back at 0.
    QCOMPARE(intake.failCount(), recorded ? 3 - attempts + 2 : 0);
}

void TestIntake::noThumbnailsRecordNothing() {
    ZUNODefaults::setAutoThumbnails(false);
    CaptureIntake intake(files());
    QSignalSpy finished(&intake, &CaptureIntake::finished);
    intake.take({kFirst, kSecond});
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    // The finished signal alone does not prove that nothing was sent. Once the link is drained, an
    // empty log does.
    QVERIFY(drainLink());
    QCOMPARE(requests(u"1012"_s), QStringList{});
    QCOMPARE(captured(), QStringList{});
}

// The step alone, as a caller without the intake's attempts sees it: the
// path, or the box's refusal with its text kept and nothing recorded.
void TestIntake::thumbnailStepOutcome_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("stored") << false;
    QTest::newRow("box refuses") << true;
}

void TestIntake::thumbnailStepOutcome() {
    QFETCH(bool, refused);
    CardLayout layout = CardLayout::parse(u"album").value();
    if (refused)
        layout.thumbnailFaults.insert(cardPath(kSecond), -1);
    useCard(layout);
    QObject context;
    std::optional<StorageResult<QString>> outcome;
    CaptureThumbnail(files()).fetch(
        kSecond, ThreadHop::toCurrentThread(&context),
        [&outcome](StorageResult<QString> stored) { outcome = stored; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), kWait);
    QCOMPARE(requests(u"1012"_s), QStringList{cardPath(kSecond)});
    const QString cached =
        QDir(files().dirCaptureCache()).filePath(ZUNOFileManager::thumbNameWithPath(kSecond));
    QCOMPARE(captured().contains(kSecond), !refused);
    QCOMPARE(QFileInfo::exists(cached), !refused);
    if (!refused) {
        QCOMPARE(outcome->value, cached);
        return;
    }
    QVERIFY(!outcome->ok());
    QCOMPARE(outcome->error->kind, StorageError::Kind::TransferFailed);
    QVERIFY(outcome->error->transfer);
    QVERIFY(outcome->error->description.contains(cardPath(kSecond)));
}

// A run overtaken while its thumbnail is on the way neither stores nor
// reports it.
void TestIntake::overtakenThumbnailStepWritesNothing() {
    QObject context;
    RunToken token;
    bool reported = false;
    CaptureThumbnail(files()).fetch(
        kFirst, ThreadHop::toCurrentThread(&context), token.begin(),
        [&reported](const StorageResult<QString>&) { reported = true; });
    token.cancel();
    // The reply has come and gone, and so has any file work it started.
    QVERIFY(drainLink());
    QVERIFY(files().worker().waitForDone(kWait));
    QCoreApplication::processEvents();
    QCOMPARE(requests(u"1012"_s), QStringList{cardPath(kFirst)});
    QVERIFY(!reported);
    QCOMPARE(captured(), QStringList{});
    QVERIFY(!QFileInfo::exists(
        QDir(files().dirCaptureCache()).filePath(ZUNOFileManager::thumbNameWithPath(kFirst))));
}

void TestIntake::eventFlagBringsTheCaptureIn() {
    useCard(CardLayout::parse(u"fresh").value());
    ZUNODefaults::setAutoDownload(true);
    CaptureIntake intake(files());
    QSignalSpy finished(&intake, &CaptureIntake::finished);
    QSignalSpy saved(&intake, &CaptureIntake::fullFileSaved);
    Outcome<QString> shot;
    TriggerPhotographSocketClient::sharedClient().takePhotographWithMode(0, shot.completion());
    QVERIFY(shot.wait());
    QVERIFY(!shot.error);
    // The file is on the card once the exposure is over; each fetch before
    // that finds nothing and gives the strip back. No fetch is started once
    // the capture is in, so none is left in flight.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (!finished.isEmpty() && !finished.last().first().toStringList().isEmpty())
                return true;
            if (intake.state() == CaptureIntake::State::Idle)
                intake.fetchEvents();
            return false;
        }(),
        kWait);
    const QStringList taken = finished.last().first().toStringList();
    QCOMPARE(taken.size(), 1);
    QVERIFY(captured().contains(taken.first()));
    QCOMPARE(saved.size(), 1);
    QVERIFY(saved.first().at(1).toBool());
    QVERIFY(QFileInfo::exists(*files().downloadPathWithRemotePath(taken.first()).value));
    // Written once: the download folder's copy alone, recorded as such.
    QVERIFY(!QFileInfo::exists(*files().localOriginalImagePathWithRemotePath(taken.first()).value));
    QCOMPARE(files().photoWithPhotoID(taken.first())->saveDownloadPath,
             saved.first().at(2).toString());
    QVERIFY(!RunFlags::sharedInstance().isPushDownloadImageList());
}

void TestIntake::emptyOrFailedFetchReopensEvents() {
    useCard(CardLayout::parse(u"fresh").value());
    CaptureIntake intake(files());
    QSignalSpy finished(&intake, &CaptureIntake::finished);
    // The flag is raised by hand, as it would stand while a fetch is under way. The intake has to
    // lower it even when nothing was found, or it would stay raised.
    RunFlags::sharedInstance().setIsPushDownloadImageList(true);
    intake.fetchEvents(); // nothing new on the card
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    QVERIFY(!RunFlags::sharedInstance().isPushDownloadImageList());

    // 1027 is the request that fetchEvents() sends. An error reply must end the run like an empty
    // one: finished is emitted, the flag is lowered and the state returns to Idle.
    QVERIFY(m_box.box()->addFault(u"1027=error:Busy"_s, true));
    RunFlags::sharedInstance().setIsPushDownloadImageList(true);
    intake.fetchEvents();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);
    QVERIFY(!RunFlags::sharedInstance().isPushDownloadImageList());
    QCOMPARE(intake.state(), CaptureIntake::State::Idle);
}

void TestIntake::unansweredFetchGivesTheStripBack() {
    useCard(CardLayout::parse(u"fresh").value());
    ManualClock clock;
    CaptureIntake intake(files(), nullptr, clock);
    intake.setFetchLimitMs(100);
    QSignalSpy finished(&intake, &CaptureIntake::finished);
    // The reply comes, but only long after the limit.
    QVERIFY(m_box.box()->addFault(u"1027=drip:40"_s, true));
    RunFlags::sharedInstance().setIsPushDownloadImageList(true);
    intake.fetchEvents();
    clock.advance(99);
    QCOMPARE(finished.size(), 0);
    clock.advance(1); // the answer cannot be in: its hop has not run yet
    QCOMPARE(finished.size(), 1);
    QCOMPARE(intake.state(), CaptureIntake::State::Idle);
    QVERIFY(!RunFlags::sharedInstance().isPushDownloadImageList());
    // The late answer changes nothing.
    QVERIFY(drainLink());
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(intake.state(), CaptureIntake::State::Idle);
    QVERIFY(!RunFlags::sharedInstance().isPushDownloadImageList());
}

QTEST_MAIN(TestIntake)
#include "tst_intake.moc"
