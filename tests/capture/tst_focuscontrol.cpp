// The live-view zoom, autofocus and the manual-focus drive against the
// simulated box over loopback.
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "capture/Autofocus.h"
#include "capture/FocusDrive.h"
#include "capture/LiveViewZoom.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int kWait = 20000;
} // namespace

// Qt Test calls the private slots by name: initTestCase once, init before each test and each data
// row. A slot ending in _data only fills the table for the test of the same name.
class TestFocusControl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void zoomStepIsStoredOnceTheCameraTookIt();
    void refusedZoomStepLeavesTheStoredOne();
    void zoomInAtMovesTheAreaFirst();
    void moveReportsARefusalToo();
    void autofocusStartsTheCameraRunThenFollowsOn_data();
    void autofocusStartsTheCameraRunThenFollowsOn();
    void driveRepeatsWhileHeldThenStops();
    void sideWithAStepOutIgnoresAnother();
    void lensZoomModelReadsTheZoomInstead();

private:
    // The prefix goes into the pattern unescaped, so characters special to a regular expression
    // would act as such. Order and duplicates in the log are kept, which lets the tests compare
    // counts.
    QStringList sent(const QString& prefix) const {
        return m_box.loggedRequests().filter(QRegularExpression(u"^"_s + prefix));
    }
    // One box serves all the tests, so refusals and logged requests would carry over if init did
    // not reset it.
    SimulatedBox m_box;
};

void TestFocusControl::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestFocusControl::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNODefaults::setLiveViewZoom(0);
    ZUNODefaults::setFocusStepSize(QVariant());
    // Cleared last, so that nothing logged during the set-up counts in a test's expected requests.
    m_box.box()->clearRequestLog();
}

void TestFocusControl::zoomStepIsStoredOnceTheCameraTookIt() {
    LiveViewZoom zoom;
    QSignalSpy changed(&zoom, &LiveViewZoom::stepChanged);
    zoom.setStep(2);
    // Checked before the event loop has run again, so no answer can have been handled yet.
    QCOMPARE(ZUNODefaults::liveViewZoom(), 0); // not before the answer
    QVERIFY(changed.wait(kWait));
    QCOMPARE(changed.first().first().toLongLong(), 2);
    QCOMPARE(ZUNODefaults::liveViewZoom(), 2);
    QCOMPARE(sent(u"1039"_s), QStringList{u"1039:2"_s});
}

void TestFocusControl::refusedZoomStepLeavesTheStoredOne() {
    ZUNODefaults::setLiveViewZoom(1);
    m_box.refuse(u"1039"_s, "Busy");
    LiveViewZoom zoom;
    QSignalSpy changed(&zoom, &LiveViewZoom::stepChanged);
    zoom.setStep(3);
    // A refusal is expected to raise no signal, so there is nothing to wait for. Draining the link
    // lets the refusal arrive before the checks.
    QVERIFY(drainLink());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(ZUNODefaults::liveViewZoom(), 1);
}

void TestFocusControl::zoomInAtMovesTheAreaFirst() {
    LiveViewZoom zoom;
    QSignalSpy changed(&zoom, &LiveViewZoom::stepChanged);
    zoom.zoomInAt(u"zoomposition=120,80"_s, 1);
    QVERIFY(changed.wait(kWait));
    QCOMPARE(ZUNODefaults::liveViewZoom(), 1);
    const QStringList order = m_box.loggedRequestsWithCodes({u"1020"_s, u"1039"_s});
    // The size check comes first: with exactly two entries, first and last are the whole sequence.
    QCOMPARE(order.size(), 2);
    QVERIFY(order.first().startsWith(u"1020:"_s));
    QCOMPARE(order.last(), u"1039:1"_s);
}

void TestFocusControl::moveReportsARefusalToo() {
    LiveViewZoom zoom;
    bool done = false;
    zoom.moveTo(u"not a position"_s, [&] { done = true; }); // the box refuses it
    QVERIFY(QTest::qWaitFor([&] { return done; }, kWait));
    QCOMPARE(sent(u"1020"_s).size(), 1);
}

void TestFocusControl::autofocusStartsTheCameraRunThenFollowsOn_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("model");
    QTest::newRow("canon") << u"canon"_s << u"Canon"_s << u"Canon EOS 80D"_s;
    QTest::newRow("nikon") << u"nikon"_s << u"Nikon"_s << u"NIKON D850"_s;
}

void TestFocusControl::autofocusStartsTheCameraRunThenFollowsOn() {
    QFETCH(QString, personality);
    QFETCH(QString, name);
    QFETCH(QString, model);
    // Replaces the Canon set-up from init with the row's camera, in the same order: reset,
    // identify, clear the log.
    m_box.reset(personality);
    identifyAs(name, model);
    m_box.box()->clearRequestLog();
    Autofocus autofocus;
    bool followed = false;
    autofocus.run([&] { followed = true; });
    QVERIFY(QTest::qWaitFor([&] { return followed; }, kWait));
    QCOMPARE(sent(u"1004:autofocusdrive"_s).size(), 1);
    // Without a follow-up the run goes out all the same.
    autofocus.run();
    QVERIFY(drainLink());
    QCOMPARE(sent(u"1004:autofocusdrive"_s).size(), 2);
}

void TestFocusControl::driveRepeatsWhileHeldThenStops() {
    FocusDrive drive;
    int asked = 0;
    // Held through two completions, released at the third.
    drive.setHeld([&](bool nearer) {
        if (!nearer)
            return false;
        // Counts to 1 and 2 with the answer "held", then to 3 with "released". The first step plus
        // two repeats make the three requests expected below.
        return ++asked < 3;
    });
    QVERIFY(drive.drive(true));
    QVERIFY(QTest::qWaitFor([&] { return asked == 3 && !drive.stepOut(true); }, kWait));
    QVERIFY(drainLink());
    QCOMPARE(sent(u"1004:manualfocusdrive"_s),
             QStringList(3, u"1004:manualfocusdrive=2"_s)); // nearer, the default size
    // Looked at again after the drain: a further question after the release would have raised the
    // count.
    QCOMPARE(asked, 3);
}

void TestFocusControl::sideWithAStepOutIgnoresAnother() {
    FocusDrive drive;
    QVERIFY(drive.drive(true));
    QVERIFY(drive.stepOut(true));
    QVERIFY(!drive.drive(true));
    // No held callback is set here, so neither side repeats and the log must end at two requests.
    // The ignored third call must not appear in it.
    QVERIFY(drive.drive(false)); // the other side is free
    QVERIFY(QTest::qWaitFor([&] { return !drive.stepOut(true) && !drive.stepOut(false); }, kWait));
    QVERIFY(drainLink());
    QCOMPARE(sent(u"1004:manualfocusdrive"_s).size(), 2);
    QVERIFY(drive.drive(true)); // free again once answered
    QVERIFY(drainLink());
}

void TestFocusControl::lensZoomModelReadsTheZoomInstead() {
    FocusDrive drive;
    // The list holds the model init identified, which is what switches this drive from step
    // commands to reading and setting a position.
    drive.setLensZoomModels({u"Canon EOS 80D"_s});
    drive.setHeld([](bool) { return true; });
    QVERIFY(drive.drive(false));
    QVERIFY(drive.stepOut(false));
    QVERIFY(QTest::qWaitFor([&] { return !drive.stepOut(false); }, kWait));
    QVERIFY(drainLink());
    // The set request needs the position from the read's answer, so a second drain covers what an
    // earlier answer queued.
    QVERIFY(drainLink());
    // The simulated lens stands at 500: farther by the default size and one,
    // once, held or not.
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1003"_s, u"1004"_s}),
             (QStringList{u"1003:focusposition"_s, u"1004:focusposition=503"_s}));
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestFocusControl)
#include "tst_focuscontrol.moc"
