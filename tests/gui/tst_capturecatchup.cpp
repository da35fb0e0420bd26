// The capture workspace with its real widgets after the link comes back: the
// pictures the camera took meanwhile reach the strip, and the line under it
// says so, and says what still waits for a download and why.
#include "LinkOutcome.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/Clock.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/CaptureRecovery.h"
#include "capture/CardOrder.h"
#include "core/AppState.h"
#include "core/ConnectionChain.h"
#include "screens/capture/CaptureStatusLine.h"
#include "screens/capture/CaptureViewController.h"
#include "sim/CardStore.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int kWait = 30000;
}

class TestCaptureCatchUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void statusTellsWhatCameInAndWhatWaits();
    void restartBetweenRequestsReachesTheStripInCardOrder();

private:
    // The chain after a drop; then the catch-up and the queue it starts.
    bool reconnect(QSignalSpy& caughtUp, QSignalSpy& queueDone);
    // The camera's own shutter, `count` times, on the box's manual clock.
    void shoot(int count) {
        m_box.box()->setAutoShoot(1000);
        m_box.box()->clock().advance(1000 * count + 500);
        m_box.box()->setAutoShoot(0);
    }
    SimulatedBox m_box;
    ManualClock m_clock;
};

void TestCaptureCatchUp::initTestCase() {
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

bool TestCaptureCatchUp::reconnect(QSignalSpy& caughtUp, QSignalSpy& queueDone) {
    const qsizetype caught = caughtUp.size();
    const qsizetype done = queueDone.size();
    ConnectionChain::sharedInstance()->detectCamera(false);
    return QTest::qWaitFor([&] { return caughtUp.size() > caught && queueDone.size() > done; },
                           kWait);
}

void TestCaptureCatchUp::statusTellsWhatCameInAndWhatWaits() {
    CardStore::setLayoutForNewCards(CardLayout{});
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNODefaults::setAutoThumbnails(true);
    ZUNODefaults::setAutoDownload(true);
    QDir(ZUNOFileManager::sharedInstance().dirImageDownload()).removeRecursively();
    RunFlags::sharedInstance().setCurrConnStatus(2);
    AppState::sharedInstance().setIsLiveViewShow(false);
    m_box.box()->clock().setManual(true);

    // Made while connected: the camera is met for the first time, and what
    // its card held before stays there.
    CaptureViewController view(nullptr, m_clock);
    QSignalSpy caughtUp(view.recovery(), &CaptureRecovery::caughtUp);
    QSignalSpy queueDone(&view.recovery()->queue(), &DownloadQueue::finished);
    view.resize(960, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(QTest::qWaitFor([&] { return !caughtUp.isEmpty() && !queueDone.isEmpty(); }, kWait));
    QCOMPARE(caughtUp.last().first().toInt(), 0);
    QVERIFY(view.statusLine()->isHidden());
    QCOMPARE(view.thumbView()->count(), 0);

    // Seven pictures from the camera's own shutter while the link was down.
    shoot(7);
    QVERIFY(reconnect(caughtUp, queueDone));
    QCOMPARE(caughtUp.last().first().toInt(), 7);
    QTRY_COMPARE_WITH_TIMEOUT(view.thumbView()->count(), 7, kWait);
    QVERIFY(view.statusLine()->isVisible());
    QCOMPARE(view.statusLine()->text(), u"7 pictures taken while disconnected were brought in"_s);
    QVERIFY(ScreenTest::saveScreenshot(view, u"capture-catchup"_s));

    // Three more whose downloads break: they wait, and the line says why.
    QVERIFY(m_box.box()->addFault(u"1013=short-body:100"_s, false));
    shoot(3);
    QVERIFY(reconnect(caughtUp, queueDone));
    QCOMPARE(caughtUp.last().first().toInt(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(view.thumbView()->count(), 10, kWait);
    const QString text = view.statusLine()->text();
    QVERIFY2(text.startsWith(u"3 pictures taken while disconnected were brought in\n"
                             "3 downloads waiting, the last failed: "_s),
             qPrintable(text));
    QVERIFY(ScreenTest::saveScreenshot(view, u"capture-downloads-waiting"_s));

    // Back to a whole link: the queue empties and its line goes.
    m_box.box()->clearFaults();
    QVERIFY(reconnect(caughtUp, queueDone));
    QTRY_COMPARE_WITH_TIMEOUT(view.recovery()->queue().waiting(), 0, kWait);
    QCOMPARE(view.statusLine()->text(), u"3 pictures taken while disconnected were brought in"_s);
    QCOMPARE(
        QDir(ZUNOFileManager::sharedInstance().dirImageDownload()).entryList(QDir::Files).size(),
        10);
    m_box.box()->clock().setManual(false);
}

void TestCaptureCatchUp::restartBetweenRequestsReachesTheStripInCardOrder() {
    CardStore::setLayoutForNewCards(CardLayout{});
    m_box.box()->setSeed(31000); // a camera this computer never saw
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNODefaults::setAutoThumbnails(true);
    ZUNODefaults::setAutoDownload(false);
    ZUNOFileManager::sharedInstance().cleanCaptureCache();
    RunFlags::sharedInstance().setCurrConnStatus(2);
    AppState::sharedInstance().setIsLiveViewShow(false);
    m_box.box()->clock().setManual(true);
    const auto card = [this] {
        return CardStore::existing(m_box.box()->camera())->entries(m_box.box()->clock().nowMs());
    };

    CaptureViewController view(nullptr, m_clock);
    QSignalSpy caughtUp(view.recovery(), &CaptureRecovery::caughtUp);
    view.resize(960, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE_WITH_TIMEOUT(caughtUp.size(), 1, kWait);
    const QString start = CardOrder::newest(card());
    shoot(1);
    view.cameraEventDidchangeNotification();
    QTRY_COMPARE_WITH_TIMEOUT(view.thumbView()->count(), 1, kWait);

    // The box restarts between two requests and forgets the three taken
    // meanwhile; the next picture's event flag is all the window hears.
    m_box.box()->restartBox(300);
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Away, kWait);
    shoot(3);
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->reach(), BoxSimulator::Reach::Up, kWait);
    shoot(1);
    view.cameraEventDidchangeNotification();
    QTRY_COMPARE_WITH_TIMEOUT(caughtUp.size(), 2, kWait);
    QCOMPARE(caughtUp.last().first().toInt(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(view.thumbView()->count(), 5, kWait);
    QCOMPARE(view.statusLine()->text(), u"3 pictures taken while disconnected were brought in"_s);

    // Newest first as the card has them (the box lists in shooting order),
    // though the newest came before the three.
    QStringList expected = CardOrder::newerThan(card(), start);
    std::reverse(expected.begin(), expected.end());
    QStringList strip;
    for (int i = 0; i < view.thumbView()->count(); ++i)
        strip << view.thumbView()->item(i)->data(Qt::UserRole).toString();
    QCOMPARE(strip, expected);
    m_box.box()->clock().setManual(false);
}

QTEST_MAIN(TestCaptureCatchUp)
#include "tst_capturecatchup.moc"
