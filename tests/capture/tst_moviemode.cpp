// The video mode as the feature mode changes, against the simulated box over
// loopback.
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "capture/MovieModeSwitch.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Milliseconds, as an upper bound: a wait returns as soon as its signal or condition comes, so the
// full 20 seconds pass just when an expected answer stays out.
constexpr int kWait = 20000;
} // namespace

// The tests share one simulated box. There is no init() here, so a test that talks to the box
// resets it and identifies the camera itself before it makes its MovieModeSwitch.
class TestMovieMode : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void entersAfterTheSwitchCheck_data();
    void entersAfterTheSwitchCheck();
    void refusedStartIsReported();
    void leavingStopsTheVideoMode();
    void laterModeChangeOvertakesTheAnswers();

private:
    // Reads what has reached the box so far. Callers drain the link or wait for the answer's
    // signal first; otherwise a request still under way would be missed.
    int count(const QString& code) const { return m_box.loggedRequestsWithCodes({code}).size(); }
    SimulatedBox m_box;
};

void TestMovieMode::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

// "reads" says whether the camera is asked for its switch, "wrong" whether the answer keeps the
// video mode from starting.
void TestMovieMode::entersAfterTheSwitchCheck_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("wrong");
    // Canon models have no switch; the simulated Nikon's stands on photo.
    QTest::newRow("canon: no switch")
        << u"canon"_s << u"Canon"_s << u"Canon EOS 80D"_s << false << false;
    QTest::newRow("nikon: on photo") << u"nikon"_s << u"Nikon"_s << u"NIKON D850"_s << true << true;
}

void TestMovieMode::entersAfterTheSwitchCheck() {
    QFETCH(QString, personality);
    QFETCH(QString, name);
    QFETCH(QString, model);
    QFETCH(bool, reads);
    QFETCH(bool, wrong);
    m_box.reset(personality);
    identifyAs(name, model);
    m_box.box()->clearRequestLog();
    MovieModeSwitch mode;
    QSignalSpy starting(&mode, &MovieModeSwitch::starting);
    QSignalSpy started(&mode, &MovieModeSwitch::started);
    QSignalSpy wrongMode(&mode, &MovieModeSwitch::wrongMode);
    mode.enter(model);
    // Either outcome ends the wait, so an unexpected one fails in the comparisons below instead of
    // running into the timeout.
    QVERIFY(QTest::qWaitFor([&] { return started.size() + wrongMode.size() > 0; }, kWait));
    QVERIFY(drainLink());
    QCOMPARE(wrongMode.size(), wrong ? 1 : 0);
    QCOMPARE(started.size(), wrong ? 0 : 1);
    QCOMPARE(starting.size(), started.size());
    QCOMPARE(count(u"1022"_s), wrong ? 0 : 1);
    // The Nikon row must show at least one request naming the selector, the Canon row none.
    QCOMPARE(m_box.loggedRequests().filter(u"liveviewselector"_s).isEmpty(), !reads);
}

void TestMovieMode::refusedStartIsReported() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    QVERIFY(m_box.box()->addFault(u"1022=error:Busy"_s, true));
    MovieModeSwitch mode;
    QSignalSpy started(&mode, &MovieModeSwitch::started);
    QSignalSpy failed(&mode, &MovieModeSwitch::startFailed);
    // Called directly rather than through enter(), so the refusal of 1022 itself is what gets
    // tested.
    mode.start();
    QVERIFY(failed.wait(kWait));
    QCOMPARE(started.size(), 0);
}

void TestMovieMode::leavingStopsTheVideoMode() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    m_box.box()->clearRequestLog();
    MovieModeSwitch mode;
    QSignalSpy stopped(&mode, &MovieModeSwitch::videoModeStopped);
    mode.modeChanged(false); // not from the movie program: nothing to stop
    QVERIFY(drainLink());
    QCOMPARE(count(u"1023"_s), 0);
    mode.modeChanged(true);
    QVERIFY(stopped.wait(kWait));
    QCOMPARE(count(u"1023"_s), 1);
}

void TestMovieMode::laterModeChangeOvertakesTheAnswers() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    MovieModeSwitch mode;
    QSignalSpy started(&mode, &MovieModeSwitch::started);
    QSignalSpy stopped(&mode, &MovieModeSwitch::videoModeStopped);
    mode.enter(u"Canon EOS 80D"_s);
    // The ticket stands for the run that enter() began. The two mode changes follow without a
    // return to the event loop, so both enter()'s answer and the stop's answer arrive for a run
    // that is over, and neither may be signalled.
    const RunToken::Ticket entered = mode.currentRun();
    mode.modeChanged(true);
    mode.modeChanged(false);
    QVERIFY(drainLink());
    QVERIFY(!entered.isCurrent());
    QCOMPARE(started.size(), 0);
    QCOMPARE(stopped.size(), 0);
}

QTEST_MAIN(TestMovieMode)
#include "tst_moviemode.moc"
