#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/ConnectionChain.h"
#include "core/ConnectionCheck.h"
#include "link/ZunoError.h"
#include "link/runner/SocketSemaphore.h"
#include "link/table/CameraConfigModel.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// The connection screen's chain against the simulated box; the box's request
// log is the oracle for what was asked and in which order.
class TestConnectionCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void chain_data();
    void chain();
    void runDuringIdentificationSharesIt();
    void joinsTheApplicationsChain();
    void silentBoxIsToldFromRefusal();
    void cancelEndsTheRunAtOnce();

private:
    void waitForQuiet(int timeoutMs = 10000);

    SimulatedBox m_box;
};

// Accepts connections and never answers: a box that hangs.
class SilentBox : public QTcpServer {
public:
    SilentBox() {
        // No port is given, so the system picks a free one; address() reads it back from the
        // server.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            // Holding the sockets keeps the connections open, which makes the box look silent
            // rather than closed.
            while (QTcpSocket* socket = nextPendingConnection())
                m_held << socket;
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }
    int connectionsTaken() const { return int(m_held.size()); }
    void dropConnections() {
        // Deleting the sockets closes the connections from the box's side. The list is cleared
        // with them, so no dangling pointer stays and connectionsTaken() starts again from 0.
        qDeleteAll(m_held);
        m_held.clear();
    }

private:
    QList<QTcpSocket*> m_held;
};

void TestConnectionCheck::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestConnectionCheck::init() {
    m_box.reset(u"canon"_qs);
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(QString());
    RunFlags::sharedInstance().setCurrConnStatus(0);
}

void TestConnectionCheck::waitForQuiet(int timeoutMs) {
    QVERIFY(QTest::qWaitFor(
        [] {
            // ConnectionCheck reports its own end separately; this waits for the application's
            // chain and for exchanges of either one.
            return !ConnectionChain::sharedInstance()->isRunning() &&
                   SocketSemaphore::sharedInstance()->pendingCount() == 0;
        },
        timeoutMs));
}

void TestConnectionCheck::chain_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("style");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("upToDate");

    // The order counts: this run reads 1018 before 1104, the reverse of the application's chain,
    // and sends no 1004 settings.
    const QStringList full{u"1001:0"_qs, u"1018"_qs, u"1104"_qs};
    QTest::newRow("canon, current firmware")
        << u"canon"_qs << u"2.600"_qs << qint64(ConnectionCheck::CameraConnected) << full << true;
    // Version 2.5 counts as older while 2.600 counts as current. The run itself is the same; just
    // the verdict differs.
    QTest::newRow("nikon, older firmware")
        << u"nikon"_qs << u"2.5"_qs << qint64(ConnectionCheck::CameraConnected) << full << false;
    QTest::newRow("named by the summary")
        << u"unnamed"_qs << u"2.600"_qs << qint64(ConnectionCheck::CameraConnected)
        << QStringList{u"1001:0"_qs, u"1002"_qs, u"1018"_qs, u"1104"_qs} << true;
    // Nothing to read about a box without camera: the chain ends there.
    QTest::newRow("no camera") << u"nocamera"_qs << u"2.600"_qs << qint64(ConnectionCheck::NoCamera)
                               << QStringList{u"1001:0"_qs} << false;
}

void TestConnectionCheck::chain() {
    QFETCH(QString, personality);
    QFETCH(QString, version);
    QFETCH(qint64, style);
    QFETCH(QStringList, requests);
    QFETCH(bool, upToDate);

    m_box.reset(personality);
    // Changes a copy and writes it back, so the other firmware settings of the simulated box stay
    // as they are.
    FirmwareSettings firmware = m_box.box()->firmware();
    firmware.version = version;
    m_box.box()->setFirmware(firmware);

    ConnectionCheck check;
    QSignalSpy started(&check, &ConnectionCheck::started);
    QSignalSpy identified(&check, &ConnectionCheck::identified);
    QSignalSpy firmwareRead(&check, &ConnectionCheck::firmwareRead);
    QSignalSpy finished(&check, &ConnectionCheck::finished);
    check.start();
    // start() marks the run and emits started before it returns, so no event loop is needed for
    // these checks.
    QVERIFY(check.isRunning());
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toString(), m_box.address());
    QVERIFY(finished.wait(10000));
    waitForQuiet();

    QCOMPARE(m_box.loggedRequests(), requests);
    QVERIFY(!check.isRunning());
    QCOMPARE(check.connectStyle(), style);
    QCOMPARE(identified.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().value<qint64>(), style);
    // A box that answers without a camera leaves code 2003. Needing the extra 1002 to name the
    // camera is no error and leaves 0.
    QCOMPARE(check.detectionErrorCode(), style == ConnectionCheck::NoCamera ? 2003L : 0L);
    // Firmware is read just after a camera was found. Otherwise the signal stays away, the version
    // is empty and the up-to-date verdict is false, not unknown.
    const bool connected = style == ConnectionCheck::CameraConnected;
    QCOMPARE(firmwareRead.count(), connected ? 1 : 0);
    QCOMPARE(check.firmwareKnown(), connected);
    QCOMPARE(check.firmwareVersion(), connected ? version : QString());
    QCOMPARE(check.firmwareUpToDate(), upToDate);
    if (connected)
        QCOMPARE(check.currentRouter(), ZUNODefaults::currentRouter());
}

void TestConnectionCheck::runDuringIdentificationSharesIt() {
    ConnectionCheck check;
    QSignalSpy identified(&check, &ConnectionCheck::identified);
    QSignalSpy finished(&check, &ConnectionCheck::finished);
    check.start();
    check.start(); // e.g. the screen shown again at once
    QVERIFY(finished.wait(10000));
    waitForQuiet();
    // One detection answered both; the later run read the rest once.
    QCOMPARE(m_box.loggedRequests(), (QStringList{u"1001:0"_qs, u"1018"_qs, u"1104"_qs}));
    // The second start() takes over the run instead of adding one, so listeners hear a single
    // identified and a single finished.
    QCOMPARE(identified.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(check.connectStyle(), qint64(ConnectionCheck::CameraConnected));
}

void TestConnectionCheck::joinsTheApplicationsChain() {
    ConnectionChain* chain = ConnectionChain::sharedInstance();
    QSignalSpy chainFinished(chain, &ConnectionChain::chainFinished);
    chain->detectCamera(false);
    QVERIFY(chain->isIdentifying());
    ConnectionCheck check;
    QSignalSpy finished(&check, &ConnectionCheck::finished);
    check.start();
    QVERIFY(finished.wait(10000));
    // Either side may finish first. wait() notices only signals that arrive after it begins, so
    // waiting without this check would time out if the chain had already ended.
    if (chainFinished.isEmpty())
        QVERIFY(chainFinished.wait(10000));
    waitForQuiet();
    // The application's detection answered the screen too: one 1001 only.
    const QStringList requests = m_box.loggedRequests();
    // The remaining requests of the chain and the check mix in no fixed order, so the list is not
    // compared as a whole.
    QCOMPARE(requests.count(u"1001:0"_qs), 1);
    QCOMPARE(requests.first(), u"1001:0"_qs);
    QCOMPARE(check.connectStyle(), qint64(ConnectionCheck::CameraConnected));
    QCOMPARE(chainFinished.first().first().value<long>(), 2L);
}

void TestConnectionCheck::silentBoxIsToldFromRefusal() {
    // Refused: nothing listens there.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    ZUNODefaults::setIPAddress(closed);
    ConnectionCheck check;
    QSignalSpy finished(&check, &ConnectionCheck::finished);
    check.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(check.connectStyle(), qint64(ConnectionCheck::NoBox));
    QCOMPARE(check.detectionErrorCode(), ZunoErrorCode::ConnectionRefused);
    QVERIFY(!check.boxIsSilent());
    QCOMPARE(check.boxAddress(), closed);

    // Silent: the box takes the connection and never answers; the runner's
    // silence time-out ends the detection (a shortened one: its length is
    // not what is tested).
    SilentBox silent;
    ZUNODefaults::setIPAddress(silent.address());
    SocketSemaphore::sharedInstance()->setSilenceLimitMs(1000);
    check.start();
    const bool ended = finished.wait(10000);
    SocketSemaphore::sharedInstance()->setSilenceLimitMs(0);
    QVERIFY(ended);
    QCOMPARE(silent.connectionsTaken(), 1);
    QCOMPARE(check.connectStyle(), qint64(ConnectionCheck::NoBox));
    QCOMPARE(check.detectionErrorCode(), ZunoErrorCode::SilenceTimeout);
    QVERIFY(check.boxIsSilent());
    QCOMPARE(check.boxAddress(), silent.address());
    waitForQuiet();
}

void TestConnectionCheck::cancelEndsTheRunAtOnce() {
    SilentBox silent;
    ZUNODefaults::setIPAddress(silent.address());
    ConnectionCheck check;
    QSignalSpy finished(&check, &ConnectionCheck::finished);
    QSignalSpy cancelled(&check, &ConnectionCheck::cancelled);
    check.start();
    QTRY_COMPARE(silent.connectionsTaken(), 1);
    check.cancel();
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!check.isRunning());
    check.cancel(); // nothing to cancel any more
    QCOMPARE(cancelled.count(), 1);

    // The box hangs up; the late answer of the cancelled run changes nothing.
    // A probe to the real box queues behind that answer, and comes back only
    // once what the answer posted here has run: a new run cannot join the
    // cancelled run's detection while that is still being told.
    silent.dropConnections();
    m_box.reset(u"canon"_qs);
    QVERIFY(drainLink());
    waitForQuiet();
    QCOMPARE(finished.count(), 0);
    QVERIFY(!check.isRunning());

    // A new run after a cancelled one works as ever.
    check.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(check.connectStyle(), qint64(ConnectionCheck::CameraConnected));
    waitForQuiet();
}

QTEST_GUILESS_MAIN(TestConnectionCheck)
#include "tst_connectioncheck.moc"
