/*
 * Tests the loop that polls a camera's mode, first through its rules as plain calls and then as a
 * live loop against a simulated box. In a live run a tick sends a poll, and a failed poll, or a
 * good one after failures, may ask the shared ConnectionChain to detect the camera again. The
 * chain, the request queue, the camera table and the stored camera names belong to the whole
 * process. Setup therefore clears the table, names and shooting mode, and teardown waits until
 * chain and queue are idle. Live tests follow signals, tick counters and the box's request log
 * instead of sleeping for fixed times.
 */
#include "TestEnvironment.h"
#include "base/Clock.h"
#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "core/AppState.h"
#include "core/ConnectionChain.h"
#include "core/ModeMonitor.h"
#include "link/commands/GetCameraModeSocketClient.h"
#include "link/runner/SocketSemaphore.h"
#include "link/table/CameraConfigModel.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Test columns store their values by meta type, so the enum is declared as one before
// failedPolls_data() uses it as a column.
Q_DECLARE_METATYPE(FaultPlan::Kind)

namespace {

// Short ticks keep the loop tests quick. Tests that need a detection to end between two polls use
// longer ticks or the manual clock instead.
constexpr int kTestTickMs = 10;

// Sets just the three properties these tests vary; everything else in the mode keeps its default.
ModelProperty modeOf(const QString& program, const QString& speed, const QString& drive) {
    ModelProperty mode;
    mode.setExpprogram(program);
    mode.setShutterspeed(speed);
    mode.setDrivemode(drive);
    return mode;
}

// The arguments run time, bulb, continuous, movie, which is the order to read in the rows below.
// The button image and the burst label keep their defaults.
ModeFlags flagsOf(bool time, bool bulb, bool continuous, bool movie) {
    ModeFlags flags;
    flags.isTime = time;
    flags.isBulb = bulb;
    flags.isContinuous = continuous;
    flags.isMovie = movie;
    return flags;
}

} // namespace

class TestModeMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void derive_data();
    void derive();
    void shutterButtonAndBurstLabel_data();
    void shutterButtonAndBurstLabel();
    void failureRule_data();
    void failureRule();
    void recoveryRule_data();
    void recoveryRule();

    void firstPollStartsTheChain();
    void failedPolls_data();
    void failedPolls();
    void pauseAndResume();
    void oneLoopPerProcess();
    void cameraBackAfterFailuresIsIdentified();
    void answerAfterTheMonitorIsGoneIsDropped();

private:
    void waitForQuiet();
    void identifyCanon();
    int detectionsWithContent(const QByteArray& content) const;

    SimulatedBox m_box;
    ManualClock m_clock; // outlives every monitor that ticks on it
    // Declared after m_clock because members are destroyed in reverse order, so the monitor goes
    // first.
    std::unique_ptr<ModeMonitor> m_monitor;
};

void TestModeMonitor::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestModeMonitor::init() {
    m_box.reset(u"canon"_qs);
    // An empty name leaves no camera table loaded, so each test starts with no camera known. Those
    // that need one call identifyCanon().
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(QString());
    ZUNODefaults::setCameraName(QVariant());
    ZUNODefaults::setCameraModel(QVariant());
    ZUNOGlobal::sharedInstance().setShootingMode(QString());
    // The monitor is created but not started. Tests that need other ticks or the manual clock
    // replace it first.
    m_monitor = std::make_unique<ModeMonitor>(nullptr, kTestTickMs);
}

void TestModeMonitor::cleanup() {
    // Destroying the monitor must release the process-wide processing flag before the destructor
    // returns, hence the check without a wait. A detection it asked for can still be running, so
    // the wait for quiet comes afterwards.
    m_monitor.reset();
    QVERIFY(!AppState::sharedInstance().modeMonitorProcessing());
    waitForQuiet();
}

// Both conditions are needed: a chain can be running with no request queued at that moment, and a
// request can be pending without any chain. A failed check in this helper marks the test as failed
// but returns only from the helper, so the caller carries on.
void TestModeMonitor::waitForQuiet() {
    QVERIFY(QTest::qWaitFor(
        [] {
            return !ConnectionChain::sharedInstance()->isRunning() &&
                   SocketSemaphore::sharedInstance()->pendingCount() == 0;
        },
        10000));
}

// Brings the process to the state "Canon identified, table loaded" with one complete detection.
// The spy exists before the detection starts so that its end cannot be missed.
void TestModeMonitor::identifyCanon() {
    QSignalSpy finished(ConnectionChain::sharedInstance(), &ConnectionChain::chainFinished);
    ConnectionChain::sharedInstance()->detectCamera(false);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().value<long>(), 2L);
    waitForQuiet();
    // Cleared only once everything is quiet, so later counts of detection requests do not include
    // the ones made here.
    m_box.box()->clearRequestLog();
}

// Counts the logged 1001 requests whose content is the given flag, "0" or "1", which shows how a
// re-detection was asked for.
int TestModeMonitor::detectionsWithContent(const QByteArray& content) const {
    return int(m_box.loggedRequestsAmong({u"1001:"_qs + QString::fromLatin1(content)}).size());
}

// Rows give a reported mode, the flags before it and the flags expected after. An unknown property
// leaves the related earlier flag as it was, while a known one decides it anew; the time flag is
// the exception and is never carried over.
void TestModeMonitor::derive_data() {
    QTest::addColumn<ModelProperty>("mode");
    QTest::addColumn<ModeFlags>("previous");
    QTest::addColumn<bool>("timing");
    QTest::addColumn<bool>("isNikon");
    QTest::addColumn<QString>("cameraModel");
    QTest::addColumn<ModeFlags>("expected");

    const QString canon = u"Canon EOS 80D"_qs;
    // This u is the unknown value. Directly before a quote, u is the literal prefix instead.
    const QString u = ModelProperty::Unknown;
    const ModeFlags none;
    const ModeFlags all = flagsOf(true, true, true, true);

    QTest::newRow("bulb by shutter speed")
        << modeOf(u"M"_qs, u"bulb"_qs, u"Single"_qs) << none << false << false << canon
        << flagsOf(false, true, false, false);
    QTest::newRow("bulb by program") << modeOf(u"Bulb"_qs, u"1/125"_qs, u) << none << false << false
                                     << canon << flagsOf(false, true, false, false);
    // Lower-case "bulb" counts as a shutter speed in the first row, but as a program it is
    // ignored; the program must read "Bulb".
    QTest::newRow("program bulb only with that exact case")
        << modeOf(u"bulb"_qs, u"1/125"_qs, u) << none << false << false << canon << none;
    QTest::newRow("unknown speed keeps bulb")
        << modeOf(u, u, u) << flagsOf(false, true, false, false) << false << false << canon
        << flagsOf(false, true, false, false);
    QTest::newRow("known speed clears bulb")
        << modeOf(u"M"_qs, u"1/60"_qs, u) << flagsOf(false, true, false, false) << false << false
        << canon << none;
    // The value 10000/65535 means bulb only when isNikon is set. A later row feeds the same text
    // for a Canon and expects no flag.
    QTest::newRow("nikon 65535 is bulb")
        << modeOf(u"M"_qs, u"10000/65535"_qs, u) << none << false << true << u"Nikon D750"_qs
        << flagsOf(false, true, false, false);
    QTest::newRow("nikon speed ending in Bulb")
        << modeOf(u"M"_qs, u"Bulb"_qs, u) << none << false << true << u"Nikon D750"_qs
        << flagsOf(false, true, false, false);
    QTest::newRow("65535 means nothing on canon")
        << modeOf(u"M"_qs, u"10000/65535"_qs, u) << none << false << false << canon << none;
    QTest::newRow("time speed") << modeOf(u"M"_qs, u"Time"_qs, u) << none << false << false << canon
                                << flagsOf(true, false, false, false);
    // Program, speed and the earlier flag all say bulb here, yet while timing is on only the time
    // flag may be set.
    QTest::newRow("timing overrides the camera")
        << modeOf(u"Bulb"_qs, u"bulb"_qs, u) << flagsOf(false, true, false, false) << true << false
        << canon << flagsOf(true, false, false, false);
    QTest::newRow("continuous prefix")
        << modeOf(u"M"_qs, u"1/60"_qs, u"Continuous high"_qs) << none << false << false << canon
        << flagsOf(false, false, true, false);
    QTest::newRow("burst prefix") << modeOf(u"M"_qs, u"1/60"_qs, u"Burst"_qs) << none << false
                                  << true << u"Nikon D750"_qs << flagsOf(false, false, true, false);
    // The word is found anywhere in the drive mode and in any case, not only at its start.
    QTest::newRow("continuous inside")
        << modeOf(u"M"_qs, u"1/60"_qs, u"Low speed CONTINUOUS"_qs) << none << false << false
        << canon << flagsOf(false, false, true, false);
    QTest::newRow("single clears continuous")
        << modeOf(u"M"_qs, u"1/60"_qs, u"Single"_qs) << flagsOf(false, false, true, false) << false
        << false << canon << none;
    QTest::newRow("unknown drive keeps continuous")
        << modeOf(u"M"_qs, u"1/60"_qs, u) << flagsOf(false, false, true, false) << false << false
        << canon << flagsOf(false, false, true, false);
    QTest::newRow("canon movie") << modeOf(u"Movie"_qs, u"1/60"_qs, u) << none << false << false
                                 << canon << flagsOf(false, false, false, true);
    QTest::newRow("canon leaves movie")
        << modeOf(u"M"_qs, u"1/60"_qs, u) << flagsOf(false, false, false, true) << false << false
        << canon << none;
    // The program is "M", which clears the movie flag for the EOS 80D in the row above. A model
    // named EOS 7D, here with a suffix, keeps the flag whatever the program says.
    QTest::newRow("EOS 7D movie untouched")
        << modeOf(u"M"_qs, u"1/60"_qs, u) << flagsOf(false, false, false, true) << false << false
        << u"Canon EOS 7D Mark II"_qs << flagsOf(false, false, false, true);
    QTest::newRow("nikon movie untouched")
        << modeOf(u"Movie"_qs, u"1/60"_qs, u) << none << false << true << u"Nikon D750"_qs << none;
    // With nothing known, bulb, continuous and movie survive from before. Time falls to false
    // because neither the timing argument nor a "Time" speed supports it.
    QTest::newRow("all unknown keeps all but time")
        << modeOf(u, u, u) << all << false << true << u"Nikon D750"_qs
        << flagsOf(false, true, true, true);
}

void TestModeMonitor::derive() {
    QFETCH(ModelProperty, mode);
    QFETCH(ModeFlags, previous);
    QFETCH(bool, timing);
    QFETCH(bool, isNikon);
    QFETCH(QString, cameraModel);
    QFETCH(ModeFlags, expected);

    // The fourth argument, video recording, stays false here; its effect on the button image is
    // tested separately. The flags are compared one by one so that a failure names the flag at
    // fault.
    const ModeFlags flags = ModeFlags::derive(mode, previous, timing, false, isNikon, cameraModel);
    QCOMPARE(flags.isTime, expected.isTime);
    QCOMPARE(flags.isBulb, expected.isBulb);
    QCOMPARE(flags.isContinuous, expected.isContinuous);
    QCOMPARE(flags.isMovie, expected.isMovie);
}

// An empty image means that no button image is chosen. That is expected for a Canon already
// recording a movie and in both Nikon rows, while the burst label appears only for the Nikon in
// continuous drive.
void TestModeMonitor::shutterButtonAndBurstLabel_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("drive");
    QTest::addColumn<bool>("videoRecording");
    QTest::addColumn<bool>("isNikon");
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("burstLabel");

    const QString record = QString::fromLatin1(ModeFlags::kRecordImage);
    const QString trigger = QString::fromLatin1(ModeFlags::kTriggerImage);
    QTest::newRow("canon movie") << u"Movie"_qs << u"Single"_qs << false << false << record
                                 << false;
    QTest::newRow("canon movie while recording")
        << u"Movie"_qs << u"Single"_qs << true << false << QString() << false;
    QTest::newRow("canon photo") << u"M"_qs << u"Continuous"_qs << false << false << trigger
                                 << false;
    QTest::newRow("nikon continuous")
        << u"M"_qs << u"Continuous"_qs << false << true << QString() << true;
    QTest::newRow("nikon single") << u"M"_qs << u"Single"_qs << false << true << QString() << false;
}

void TestModeMonitor::shutterButtonAndBurstLabel() {
    QFETCH(QString, program);
    QFETCH(QString, drive);
    QFETCH(bool, videoRecording);
    QFETCH(bool, isNikon);
    QFETCH(QString, image);
    QFETCH(bool, burstLabel);

    ModeFlags previous;
    // Unlike the bulb or movie flag, the image must not be inherited. The rows that expect an
    // empty one would show this text if derive() carried it over.
    previous.shutterButtonImage = u"stale"_qs;
    const ModeFlags flags =
        ModeFlags::derive(modeOf(program, u"1/60"_qs, drive), previous, false, videoRecording,
                          isNikon, isNikon ? u"Nikon D750"_qs : u"Canon EOS 80D"_qs);
    QCOMPARE(flags.shutterButtonImage, image);
    QCOMPARE(flags.showsBurstLabel, burstLabel);
}

void TestModeMonitor::failureRule_data() {
    // Poll outcomes in order (2001 a success) and what each failure asks
    // for: "1"/"0" re-detect with that flag, "-" nothing, "" for a success.
    QTest::addColumn<QList<long>>("codes");
    QTest::addColumn<QStringList>("detections");

    // A run of equal codes pays for two re-detections: the first and second 61 ask for one, the
    // third and fourth do not.
    QTest::newRow("same socket error")
        << QList<long>{61, 61, 61, 61} << QStringList{u"0"_qs, u"0"_qs, u"-"_qs, u"-"_qs};
    QTest::newRow("2004 every time")
        << QList<long>{2004, 2004, 2004} << QStringList{u"1"_qs, u"1"_qs, u"1"_qs};
    QTest::newRow("success starts a new run")
        << QList<long>{61, 2001, 61, 61, 61}
        << QStringList{u"0"_qs, QString(), u"0"_qs, u"0"_qs, u"-"_qs};
    // The first two 61s use up their run. Then 65 differs from 61, and the next 61 differs from
    // 65, so each opens a new run and all five failures ask.
    QTest::newRow("other code starts a new run")
        << QList<long>{61, 61, 65, 61, 61}
        << QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs};
    // 2004 asks with flag 1 and also takes the place of the last code, so the 3 after it counts as
    // new and gets two more re-detections.
    QTest::newRow("2004 between equal codes")
        << QList<long>{3, 2004, 3, 3, 3}
        << QStringList{u"0"_qs, u"1"_qs, u"0"_qs, u"0"_qs, u"-"_qs};
}

void TestModeMonitor::failureRule() {
    QFETCH(QList<long>, codes);
    QFETCH(QStringList, detections);

    // The rule keeps no state of its own: it reads and updates these two variables, which have to
    // be carried from one failure to the next.
    long lastMonitorCode = ModeMonitor::kSuccessCode;
    long errorDetectCount = ModeMonitor::kInitialErrorDetectCount;
    QStringList seen;
    for (long code : codes) {
        if (code == ModeMonitor::kSuccessCode) {
            // A success replaces only the last code and leaves the count alone. The rule itself
            // has to restart the count when the next failure finds 2001 as the code before it.
            lastMonitorCode = code;
            seen << QString();
            continue;
        }
        const auto flag =
            ModeMonitor::redetectFlagAfterFailure(code, lastMonitorCode, errorDetectCount);
        // The optional has three outcomes to keep apart: empty means no re-detection, while false
        // and true both mean one, with flag 0 or 1. Testing only the inner value would lose the
        // first case.
        seen << (flag ? (*flag ? u"1"_qs : u"0"_qs) : u"-"_qs);
        QCOMPARE(lastMonitorCode, code);
    }
    QCOMPARE(seen, detections);
}

// A good poll asks for detection only if the poll before it failed and the camera is not already
// identified, that is, the status is not 2.
void TestModeMonitor::recoveryRule_data() {
    QTest::addColumn<long>("lastMonitorCode");
    QTest::addColumn<long>("connStatus");
    QTest::addColumn<bool>("redetect");

    QTest::newRow("box back after failures") << -1L << 0L << true;
    QTest::newRow("camera back after failures") << 2003L << 1L << true;
    QTest::newRow("failures, but the camera is known") << -1L << 2L << false;
    QTest::newRow("success after success") << ModeMonitor::kSuccessCode << 0L << false;
}

void TestModeMonitor::recoveryRule() {
    QFETCH(long, lastMonitorCode);
    QFETCH(long, connStatus);
    QFETCH(bool, redetect);
    QCOMPARE(ModeMonitor::redetectAfterSuccess(lastMonitorCode, connStatus), redetect);
}

void TestModeMonitor::cameraBackAfterFailuresIsIdentified() {
    // Identifying first loads the table and sets the status to 2. Polls then really reach the box,
    // and the later drop to 1 comes from the faults alone.
    identifyCanon();
    // Ticks long enough for each chain to end before the next poll.
    m_monitor = std::make_unique<ModeMonitor>(nullptr, 100);
    // The camera is gone: polls and detection fail, the status drops to 1
    // and the run's two re-detections are spent.
    m_box.box()->addFault(u"1040"_qs, {FaultPlan::Kind::Unsupported, QString(), false});
    m_box.box()->addFault(u"1001"_qs, {FaultPlan::Kind::Unsupported, QString(), false});
    // Created after identifyCanon(), so that the chain run there is not counted and the count of 2
    // below means re-detections only.
    QSignalSpy finished(ConnectionChain::sharedInstance(), &ConnectionChain::chainFinished);
    QSignalSpy polls(m_monitor.get(), &ModeMonitor::pollCompleted);
    QVERIFY(m_monitor->startModeMonitor());
    const bool settled =
        QTest::qWaitFor([&] { return polls.count() >= 3 && finished.count() >= 2; }, 10000);
    QVERIFY2(
        settled,
        qPrintable(
            QStringLiteral("%1 polls, %2 chains ended").arg(polls.count()).arg(finished.count())));
    QCOMPARE(RunFlags::sharedInstance().currConnStatus(), 1L);
    QCOMPARE(finished.count(), 2);

    // It answers again: the first good poll identifies it.
    m_box.box()->clearFaults();
    // The last code is still a failure and the status is 1, so the recovery rule starts the third
    // chain. After it the status is 2 and the last code a success, and neither rule asks again.
    QVERIFY(QTest::qWaitFor([&] { return finished.count() >= 3; }, 10000));
    QCOMPARE(finished.at(2).first().value<long>(), 2L);
    QCOMPARE(RunFlags::sharedInstance().currConnStatus(), 2L);
    // Later good polls leave it alone.
    const qsizetype pollsThen = polls.count();
    QVERIFY(QTest::qWaitFor([&] { return polls.count() >= pollsThen + 2; }, 10000));
    QCOMPARE(finished.count(), 3);
}

void TestModeMonitor::firstPollStartsTheChain() {
    // Ticks long enough for the chain to end before the next poll even on a
    // loaded machine: a second poll without a table would start a second chain.
    m_monitor = std::make_unique<ModeMonitor>(nullptr, 250);
    auto* chain = ConnectionChain::sharedInstance();
    QSignalSpy started(chain, &ConnectionChain::chainStarted);
    QSignalSpy finished(chain, &ConnectionChain::chainFinished);
    QSignalSpy polls(m_monitor.get(), &ModeMonitor::pollCompleted);
    QSignalSpy flags(m_monitor.get(), &ModeMonitor::modeFlagsChanged);
    QSignalSpy reload(m_monitor.get(), &ModeMonitor::settingsListReloadRequested);
    // Planted so that the first successful poll has a flag to consume and a reload to request.
    ZUNODefaults::setCut(true);

    QVERIFY(m_monitor->startModeMonitor());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().value<long>(), 2L);
    // Without a table the first poll never reached the box.
    QCOMPARE(polls.count(), 1);
    // The poll fails before anything is sent, and that failure is what starts the chain. The first
    // logged request is therefore the detection 1001 with flag 0, not a poll.
    QVERIFY(polls.first().first().value<long>() != ModeMonitor::kSuccessCode);
    QCOMPARE(started.count(), 1);
    QCOMPARE(m_box.box()->requestLog().first().header.left(5), QByteArray("1001,"));
    QCOMPARE(m_box.box()->requestLog().first().content, QByteArray("0"));

    // The next poll finds the table and succeeds; it goes out on the tick
    // after the chain, not a whole poll period later.
    QVERIFY(QTest::qWaitFor([&] { return polls.count() >= 2; }, 10000));
    // The bound is a tick number, not a time, so a slow machine does not affect it.
    QVERIFY(m_monitor->lastPollTick() <= 3);
    QCOMPARE(polls.at(1).first().value<long>(), ModeMonitor::kSuccessCode);
    QCOMPARE(m_monitor->lastMonitorCode(), ModeMonitor::kSuccessCode);
    // Two polls have completed but only one brought a mode, so the flags may be announced only
    // once.
    QCOMPARE(flags.count(), 1);
    const QString program = ZUNOGlobal::sharedInstance().shootingMode();
    // init() emptied the shooting mode, so a value here can only have been written since, and it
    // must be a real program, not the unknown marker.
    QVERIFY(!program.isEmpty());
    QVERIFY(program != ModelProperty::Unknown);
    // The cut flag is consumed once.
    QCOMPARE(reload.count(), 1);
    QVERIFY(!ZUNODefaults::cut());
    QCOMPARE(started.count(), 1);
}

void TestModeMonitor::failedPolls_data() {
    QTest::addColumn<FaultPlan::Kind>("fault");
    QTest::addColumn<long>("code");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("detections"); // -1: one per failure
    QTest::addColumn<QByteArray>("flag");

    // Three failures must give three detections with flag 1. In the second row four failures give
    // two with flag 0, as the third and fourth fall in the same run.
    QTest::newRow("2004 re-detects after every poll")
        << FaultPlan::Kind::Unknown << 2004L << 3 << -1 << QByteArray("1");
    QTest::newRow("other errors re-detect twice per run")
        << FaultPlan::Kind::Unsupported << 2003L << 4 << 2 << QByteArray("0");
}

void TestModeMonitor::failedPolls() {
    QFETCH(FaultPlan::Kind, fault);
    QFETCH(long, code);
    QFETCH(int, failures);
    QFETCH(int, detections);
    QFETCH(QByteArray, flag);

    // Ticks move only by hand, so each poll comes after the re-detection
    // that the one before asked for has ended: a detection still in flight
    // is joined, and overlapping ones would count as one.
    m_monitor = std::make_unique<ModeMonitor>(nullptr, kTestTickMs, m_clock);
    // The table is loaded before polling starts, so the failures below come from the injected
    // fault and not from a missing table.
    identifyCanon();
    m_box.box()->addFault(u"1040"_qs, {fault, QString(), false});
    QSignalSpy started(ConnectionChain::sharedInstance(), &ConnectionChain::chainStarted);
    QSignalSpy polls(m_monitor.get(), &ModeMonitor::pollCompleted);

    QVERIFY(m_monitor->startModeMonitor()); // the first tick polls
    for (int failure = 1; failure <= failures; ++failure) {
        QVERIFY(QTest::qWaitFor([&] { return polls.count() == failure; }, 10000));
        // The order matters: the poll has completed, then the detection it asked for has ended,
        // and only then may the clock move.
        waitForQuiet();
        // The loop's next tick is armed once it has sent the poll.
        QVERIFY(QTest::qWaitFor([&] { return m_clock.pendingWaits() == 1; }, 10000));
        // Leaving before the clock moves again keeps the number of polls at exactly the number of
        // failures.
        if (failure == failures)
            break;
        const quint64 sent = m_monitor->pollsSent();
        // A poll is not due on every tick, so the clock moves one tick at a time, four at most,
        // and stops once a poll has gone out. Advancing all four at once could send a second poll
        // before the first was handled.
        for (int tick = 0; tick < 4 && m_monitor->pollsSent() == sent; ++tick)
            m_clock.advance(kTestTickMs);
        QCOMPARE(m_monitor->pollsSent(), sent + 1);
    }
    m_monitor->stopModeMonitor();
    QCOMPARE(polls.count(), failures);
    for (const auto& poll : polls)
        QCOMPARE(poll.first().value<long>(), code);
    // Re-detection is asked for within the poll's handling.
    const int expected = detections < 0 ? failures : detections;
    QCOMPARE(started.count(), expected);
    // The monitor goes first so that it can ask for nothing more. The wait then lets the last
    // detection finish, so that its request is in the log before it is counted.
    m_monitor.reset();
    waitForQuiet();
    // Chain starts were counted from signals; here the box confirms as many requests with the
    // expected flag and none with the other.
    QCOMPARE(detectionsWithContent(flag), expected);
    QCOMPARE(detectionsWithContent(flag == "1" ? "0" : "1"), 0);
}

void TestModeMonitor::pauseAndResume() {
    identifyCanon();
    QVERIFY(m_monitor->startModeMonitor());
    // Two polls show that the loop is past its first tick and repeating, so the silence after the
    // pause means something.
    QVERIFY(QTest::qWaitFor([&] { return m_monitor->pollsSent() >= 2; }, 10000));

    m_monitor->pauseModeMonitor();
    // A tick that had read the flag before it was set may still poll.
    const quint64 pausedAt = m_monitor->tickCount();
    QVERIFY(QTest::qWaitFor([&] { return m_monitor->tickCount() >= pausedAt + 2; }, 10000));
    const quint64 pollsWhilePaused = m_monitor->pollsSent();
    const quint64 quietFrom = m_monitor->tickCount();
    // Pausing stops the polls but not the ticks, so ticks can measure the silence. Eight of them
    // are twice the four within which failedPolls() expects a poll.
    QVERIFY(QTest::qWaitFor([&] { return m_monitor->tickCount() >= quietFrom + 8; }, 10000));
    QCOMPARE(m_monitor->pollsSent(), pollsWhilePaused);

    // The first tick after resuming polls.
    const quint64 resumedAt = m_monitor->tickCount();
    m_monitor->resumeModeMonitor();
    QVERIFY(QTest::qWaitFor([&] { return m_monitor->pollsSent() > pollsWhilePaused; }, 10000));
    QVERIFY(m_monitor->lastPollTick() <= resumedAt + 2);
}

void TestModeMonitor::oneLoopPerProcess() {
    identifyCanon();
    QVERIFY(m_monitor->startModeMonitor());
    QVERIFY(AppState::sharedInstance().modeMonitorProcessing());
    {
        // The inner scope destroys this monitor before the checks that follow. It never owned the
        // loop, so its destructor must not clear the shared flag that the first one set.
        ModeMonitor second(nullptr, kTestTickMs);
        QVERIFY(!second.startModeMonitor());
        QVERIFY(!second.isRunning());
    }
    // The second monitor going away leaves the running loop alone.
    QVERIFY(AppState::sharedInstance().modeMonitorProcessing());
    QVERIFY(m_monitor->isRunning());

    // Once the loop has ended, a new one may start.
    m_monitor->stopModeMonitor();
    // Stopping only asks the loop to end. The flag is released a little later, and a monitor
    // started before that would be refused.
    QVERIFY(
        QTest::qWaitFor([] { return !AppState::sharedInstance().modeMonitorProcessing(); }, 10000));
    // A local monitor, so it is destroyed when the test returns, before cleanup() checks that the
    // processing flag is clear.
    ModeMonitor next(nullptr, kTestTickMs);
    QVERIFY(next.startModeMonitor());
    next.stopModeMonitor();
}

void TestModeMonitor::answerAfterTheMonitorIsGoneIsDropped() {
    identifyCanon();
    QSignalSpy modeChanged(NotificationCenter::sharedInstance(),
                           &NotificationCenter::NotificationShootingModeChanged);
    QSignalSpy polls(m_monitor.get(), &ModeMonitor::pollCompleted);
    // The first poll's answer trickles in, so the monitor can go while it is
    // on its way.
    m_box.box()->addFault(u"1040"_qs, {FaultPlan::Kind::Drip, u"10"_qs, true});
    const auto pollReachedTheBox = [&] {
        return !m_box.loggedRequestsStartingWith(u"1040"_qs).isEmpty();
    };
    QVERIFY(m_monitor->startModeMonitor());
    QVERIFY(QTest::qWaitFor(pollReachedTheBox, 10000));
    // The box has the request but no poll has completed, which proves that the monitor is
    // destroyed while its answer is still on the way.
    QCOMPARE(polls.count(), 0);
    m_monitor.reset();

    // The link answers one request at a time and the GUI thread runs what is
    // posted to it in order: once a later request's answer has come through,
    // the dripped one has been delivered or dropped.
    auto later = std::make_shared<bool>(false);
    // This request goes straight to the client, not through a monitor, so its own answer does not
    // set the shooting mode checked below. Posting the flag to the GUI thread puts it behind
    // whatever the earlier answer had posted there.
    GetCameraModeSocketClient::sharedClient().getCameraMode(
        [later](std::optional<ModelProperty>, OptionalError) {
            ThreadHop::toGuiThread().post([later] { *later = true; });
        });
    QVERIFY(QTest::qWaitFor([&] { return *later; }, 10000));
    // Handled, that answer would have set the shooting mode and said so.
    QCOMPARE(modeChanged.count(), 0);
    QVERIFY(ZUNOGlobal::sharedInstance().shootingMode().isEmpty());
}

QTEST_GUILESS_MAIN(TestModeMonitor)
#include "tst_modemonitor.moc"
