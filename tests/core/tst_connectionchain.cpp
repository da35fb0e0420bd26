/*
 * Runs the shared ConnectionChain against a simulated box and checks the requests it sends, the
 * signals it emits and the values it leaves in RunFlags and ZUNODefaults. The answer to the
 * detection request 1001 decides the branch, and the chain ends with status 2 for a camera, 1 for
 * a box without one and 0 when no box answers. The chain, the semaphore and the stores are shared
 * by the whole process, so init overwrites the stored values before each test, and each test waits
 * until no exchange is left that could spill into the next.
 */
#include "TestEnvironment.h"
#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/ConnectionChain.h"
#include "link/runner/SocketSemaphore.h"
#include "link/table/CameraConfigModel.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>

class TestConnectionChain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void branches_data();
    void branches();
    void unreachableBoxEndsAtOnce();
    void requestDuringDetectionJoinsIt();
    void laterChainWins();
    void cancelledChainRecordsNothing();

private:
    // Waits until every chain and every exchange has ended.
    void waitForQuiet();

    SimulatedBox m_box;
};

void TestConnectionChain::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

// Plants values the box would not report, so a test can tell a value that was replaced or cleared
// from one that was never touched. The empty burst number makes the chain fall back to its
// default. The box itself is reset by each test, which picks the personality.
void TestConnectionChain::init() {
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(QString());
    RunFlags::sharedInstance().setCurrConnStatus(0);
    ZUNODefaults::setBurstNumber(QVariant());
    ZUNODefaults::setCurrentRouter(u"Stale network"_qs);
    ZUNODefaults::setFirmWareVersion(u"0.0"_qs);
}

// Both conditions are needed, since a cancelled chain is no longer running while its request may
// still be in flight. Events are processed during the wait, so signals keep arriving. A timeout
// marks the test as failed but returns only from this helper, and the caller carries on.
void TestConnectionChain::waitForQuiet() {
    QVERIFY(QTest::qWaitFor(
        [] {
            return !ConnectionChain::sharedInstance()->isRunning() &&
                   SocketSemaphore::sharedInstance()->pendingCount() == 0;
        },
        10000));
}

void TestConnectionChain::branches_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QVariant>("storedBurst");
    QTest::addColumn<QStringList>("requests");
    // The column type is long, so the rows must write 2L or 1L; QtTest rejects a plain int here.
    QTest::addColumn<long>("status");
    QTest::addColumn<QString>("panelText");

    const QString detect0 = u"1001:0"_qs;
    const QString card = u"1004:capturetarget=card"_qs;
    QTest::newRow("canon") << u"canon"_qs << false << QVariant()
                           << QStringList{detect0, card, u"1104"_qs, u"1018"_qs} << 2L
                           << u"Canon EOS 80D"_qs;
    // The flag changes only the argument of the detection request, from 1001:0 to 1001:1; the
    // steps after it stay the same.
    QTest::newRow("canon, re-detection after 2004")
        << u"canon"_qs << true << QVariant()
        << QStringList{u"1001:1"_qs, card, u"1104"_qs, u"1018"_qs} << 2L << u"Canon EOS 80D"_qs;
    // Unlike the Canon rows, a Nikon is also sent a burst count: 10 when none is stored, otherwise
    // the stored number, as in the next row.
    QTest::newRow("nikon, no stored burst count")
        << u"nikon"_qs << false << QVariant()
        << QStringList{detect0, card, u"1004:burstnumber=10"_qs, u"1104"_qs, u"1018"_qs} << 2L
        << u"Nikon D750"_qs;
    QTest::newRow("nikon, stored burst count")
        << u"nikon"_qs << false << QVariant(4)
        << QStringList{detect0, card, u"1004:burstnumber=4"_qs, u"1104"_qs, u"1018"_qs} << 2L
        << u"Nikon D750"_qs;
    // Detection alone gives no name here, so the chain asks 1002 before going on. The name found
    // that way selects the Nikon steps, burst count included.
    QTest::newRow("named by the summary")
        << u"unnamed"_qs << false << QVariant()
        << QStringList{detect0, u"1002"_qs, card, u"1004:burstnumber=10"_qs, u"1104"_qs, u"1018"_qs}
        << 2L << u"Nikon D5300"_qs;
    // Without a camera both 1004 settings are skipped, but 1104 and 1018 are still sent, so router
    // and firmware get recorded. The panel receives a message key instead of a camera name.
    QTest::newRow("no camera") << u"nocamera"_qs << false << QVariant()
                               << QStringList{detect0, u"1104"_qs, u"1018"_qs} << 1L
                               << QString::fromLatin1(ConnectionChain::kNoCameraKey);
}

void TestConnectionChain::branches() {
    QFETCH(QString, personality);
    QFETCH(bool, flag);
    QFETCH(QVariant, storedBurst);
    QFETCH(QStringList, requests);
    QFETCH(long, status);
    QFETCH(QString, panelText);

    m_box.reset(personality);
    if (storedBurst.isValid())
        ZUNODefaults::setBurstNumber(storedBurst);

    // Each step must start from the previous completion and be served at
    // once: no exchange in flight or waiting besides the one arriving.
    std::atomic<int> crowdedArrivals{0};
    // The direct connection runs the check in the emitting thread at the moment a request arrives;
    // a queued one would look at the semaphore too late. The counter is atomic because that thread
    // need not be the test's own.
    const auto watch = connect(
        m_box.box(), &BoxSimulator::requestReceived, m_box.box(),
        [&] {
            // The arriving exchange counts itself, so 1 means it is alone; a higher number means
            // another one was in flight or queued.
            if (SocketSemaphore::sharedInstance()->pendingCount() != 1)
                ++crowdedArrivals;
        },
        Qt::DirectConnection);

    auto* chain = ConnectionChain::sharedInstance();
    auto* center = NotificationCenter::sharedInstance();
    // The spies must exist before detectCamera, which emits chainStarted before it returns, as the
    // count right after the call shows.
    QSignalSpy started(chain, &ConnectionChain::chainStarted);
    QSignalSpy panel(chain, &ConnectionChain::panelStateChanged);
    QSignalSpy finished(chain, &ConnectionChain::chainFinished);
    QSignalSpy connectState(center, &NotificationCenter::NotificationConnectStateChanged);
    QSignalSpy shootingMode(center, &NotificationCenter::NotificationShootingModeChanged);

    chain->detectCamera(flag);
    QCOMPARE(started.count(), 1);
    QVERIFY(finished.wait(10000));
    waitForQuiet();
    disconnect(watch);

    QCOMPARE(m_box.loggedRequests(), requests);
    QCOMPARE(crowdedArrivals.load(), 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().value<long>(), status);
    QCOMPARE(RunFlags::sharedInstance().currConnStatus(), status);
    QCOMPARE(panel.count(), 1);
    QCOMPARE(panel.first().at(0).toString(), panelText);
    // The second argument is true only when a camera was found; likewise the shooting mode
    // notification below is sent only then.
    QCOMPARE(panel.first().at(1).toBool(), status == 2);
    QCOMPARE(connectState.count(), 1);
    QCOMPARE(shootingMode.count(), status == 2 ? 1 : 0);

    // What the box reported replaced what was stored before.
    QVERIFY(!ZUNODefaults::currentRouter().isNull());
    QVERIFY(ZUNODefaults::currentRouter() != u"Stale network"_qs);
    QVERIFY(!ZUNODefaults::firmWareVersion().isEmpty());
    QVERIFY(ZUNODefaults::firmWareVersion() != u"0.0"_qs);
    // Only rows that send a burst count are checked, which leaves out the Canon rows. The default
    // of 10 must have been stored as well as sent, and -1 makes a missing value fail.
    if (storedBurst.isValid() || requests.contains(u"1004:burstnumber=10"_qs))
        QCOMPARE(ZUNODefaults::burstNumber().value_or(-1), storedBurst.isValid() ? 4 : 10);
}

void TestConnectionChain::unreachableBoxEndsAtOnce() {
    m_box.reset(u"canon"_qs);
    // The connection breaks before a reply header: no box answered.
    m_box.box()->addFault(u"1001"_qs, {FaultPlan::Kind::CloseBeforeHeader, u"4"_qs, false});

    auto* chain = ConnectionChain::sharedInstance();
    QSignalSpy panel(chain, &ConnectionChain::panelStateChanged);
    QSignalSpy finished(chain, &ConnectionChain::chainFinished);
    QSignalSpy connectState(NotificationCenter::sharedInstance(),
                            &NotificationCenter::NotificationConnectStateChanged);
    // Set to true beforehand, so that finding it false at the end proves the failed detection
    // cleared it.
    ZUNODefaults::setModeSettable(true);

    chain->detectCamera(false);
    QVERIFY(finished.wait(10000));
    waitForQuiet();

    // With no answer to the detection the chain stops there: not even 1104 and 1018 are tried.
    QCOMPARE(m_box.loggedRequests(), QStringList{u"1001:0"_qs});
    QCOMPARE(finished.first().first().value<long>(), 0L);
    QCOMPARE(RunFlags::sharedInstance().currConnStatus(), 0L);
    QCOMPARE(panel.count(), 1);
    QCOMPARE(panel.first().at(0).toString(), QString::fromLatin1(ConnectionChain::kNoBoxKey));
    QCOMPARE(panel.first().at(1).toBool(), false);
    QCOMPARE(connectState.count(), 1);
    // Null, not the planted "Stale network" and "0.0": values from an earlier connection must not
    // outlive the loss of the box.
    QVERIFY(ZUNODefaults::currentRouter().isNull());
    QVERIFY(ZUNODefaults::firmWareVersion().isNull());
    QVERIFY(ZUNODefaults::cameraName().isNull());
    QVERIFY(!ZUNODefaults::modeSettable());
}

void TestConnectionChain::requestDuringDetectionJoinsIt() {
    // A second request before the detection answered (the mode poll fails
    // twice in a row at start-up) is answered by the same detection.
    m_box.reset(u"canon"_qs);
    auto* chain = ConnectionChain::sharedInstance();
    QSignalSpy started(chain, &ConnectionChain::chainStarted);
    QSignalSpy finished(chain, &ConnectionChain::chainFinished);
    chain->detectCamera(false);
    // True as soon as detectCamera returns. This is the state in which a second request joins the
    // running detection instead of starting a chain.
    QVERIFY(chain->isIdentifying());
    chain->detectCamera(false);
    QVERIFY(finished.wait(10000));
    waitForQuiet();
    QCOMPARE(m_box.loggedRequests(),
             (QStringList{u"1001:0"_qs, u"1004:capturetarget=card"_qs, u"1104"_qs, u"1018"_qs}));
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(chain->boxAddress(), m_box.address());
}

void TestConnectionChain::laterChainWins() {
    // A request after the first chain's detection answered starts a second
    // chain, which finds the camera gone: the first chain, finishing its
    // steps meanwhile, must not overwrite the second one's outcome.
    m_box.reset(u"canon"_qs);
    auto* chain = ConnectionChain::sharedInstance();
    QSignalSpy started(chain, &ConnectionChain::chainStarted);
    QSignalSpy panel(chain, &ConnectionChain::panelStateChanged);
    QSignalSpy finished(chain, &ConnectionChain::chainFinished);
    // Starts the second chain from the signal that the first one's detection was answered, when a
    // new request no longer joins. The count check keeps the second chain's own signal from
    // starting a third. The personality changes before the call, so the new detection finds no
    // camera.
    const auto again = connect(chain, &ConnectionChain::identified, this, [this, chain, &started] {
        if (started.count() != 1)
            return;
        m_box.box()->setPersonality(u"nocamera"_qs);
        chain->detectCamera(false);
    });
    chain->detectCamera(false);
    QVERIFY(finished.wait(10000));
    disconnect(again);
    waitForQuiet();
    // Delivers signals that are still queued, so a late report from the first chain would show up
    // in the counts below.
    QCoreApplication::processEvents();

    // Both chains ran their course (their exchanges interleave as they
    // queue); only the later one recorded and reported its outcome.
    QStringList requests = m_box.loggedRequests();
    requests.sort();
    // Sorted because the interleaving is not fixed. The first chain accounts for four requests and
    // the second for three, as it finds no camera and skips 1004.
    QCOMPARE(requests, (QStringList{u"1001:0"_qs, u"1001:0"_qs, u"1004:capturetarget=card"_qs,
                                    u"1018"_qs, u"1018"_qs, u"1104"_qs, u"1104"_qs}));
    QCOMPARE(started.count(), 2);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().value<long>(), 1L);
    // The first chain alone would have left 2 here, so 1 shows that its result was discarded.
    QCOMPARE(RunFlags::sharedInstance().currConnStatus(), 1L);
    QCOMPARE(panel.count(), 1);
    QCOMPARE(panel.first().at(0).toString(), QString::fromLatin1(ConnectionChain::kNoCameraKey));
}

void TestConnectionChain::cancelledChainRecordsNothing() {
    m_box.reset(u"canon"_qs);
    // Neither the 0 set by init nor the 2 a Canon would give, so finding 1 at the end proves that
    // the cancelled chain wrote nothing.
    RunFlags::sharedInstance().setCurrConnStatus(1);
    auto* chain = ConnectionChain::sharedInstance();
    QSignalSpy panel(chain, &ConnectionChain::panelStateChanged);
    QSignalSpy finished(chain, &ConnectionChain::chainFinished);
    QSignalSpy cancelled(chain, &ConnectionChain::chainCancelled);
    chain->detectCamera(false);
    // Called without returning to the event loop, so the chain is cancelled while its detection is
    // still unanswered. The signal and both state changes are checked at once, before any waiting.
    chain->cancel();
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!chain->isRunning());
    QVERIFY(!chain->isIdentifying());
    waitForQuiet();
    QCoreApplication::processEvents();
    // The detection had gone out; its answer is dropped with the chain.
    QCOMPARE(m_box.loggedRequests(), QStringList{u"1001:0"_qs});
    // A cancelled chain reports through chainCancelled alone; a listener that waits only for
    // chainFinished would never hear of it.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(panel.count(), 0);
    QCOMPARE(RunFlags::sharedInstance().currConnStatus(), 1L);
}

QTEST_GUILESS_MAIN(TestConnectionChain)
#include "tst_connectionchain.moc"
