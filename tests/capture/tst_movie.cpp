// Movie recording's state machine against the simulated box over loopback.
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "capture/MovieRecorder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int kWait = 20000;
constexpr int kSettleMs = 50; // the camera's pause, short for the test
} // namespace

class TestMovie : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void recordsThenStops();
    void stopDuringStartEndsTheRecording();
    void failedStartGoesBackToIdle();

private:
    // Consecutive frame requests count once: the loop's pace is the box's.
    QStringList codes() const { return withoutRepeats(m_box.loggedCodes(), u"1026"_s); }
    SimulatedBox m_box;
};

void TestMovie::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestMovie::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNODefaults::setLiveViewZoom(2);
    m_box.box()->clearRequestLog();
}

void TestMovie::recordsThenStops() {
    MovieRecorder movie;
    movie.setSettleMs(kSettleMs);
    QSignalSpy zoomReset(&movie, &MovieRecorder::zoomReset);
    QSignalSpy started(&movie, &MovieRecorder::recordingStarted);
    QSignalSpy frames(&movie, &MovieRecorder::frameReady);
    QSignalSpy stopped(&movie, &MovieRecorder::stopped);
    QVERIFY(movie.toggle());
    QCOMPARE(movie.state(), MovieRecorder::State::Starting);
    QVERIFY(movie.videoRecording());
    QVERIFY(!movie.start()); // a second start while starting is ignored
    QVERIFY(started.wait(kWait));
    QCOMPARE(zoomReset.size(), 1);
    QCOMPARE(ZUNODefaults::liveViewZoom(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 3, kWait);
    QVERIFY(!frames.last().first().value<QImage>().isNull());
    QVERIFY(movie.toggle());
    QCOMPARE(movie.state(), MovieRecorder::State::Stopping);
    QVERIFY(!movie.videoRecording());
    QVERIFY(stopped.wait(kWait));
    QCOMPARE(movie.state(), MovieRecorder::State::Idle);
    // The loop ends with the recording: at most the frame that was out.
    QVERIFY(drainLink());
    const QStringList sent = codes();
    QCOMPARE(sent.mid(0, 4), (QStringList{u"1039"_s, u"1007"_s, u"1024"_s, u"1026"_s}));
    QVERIFY(sent.contains(u"1025"_s));
    QVERIFY(sent.indexOf(u"1026"_s, sent.indexOf(u"1025"_s)) < 0);
}

void TestMovie::stopDuringStartEndsTheRecording() {
    MovieRecorder movie;
    movie.setSettleMs(kSettleMs);
    QSignalSpy stopped(&movie, &MovieRecorder::stopped);
    QVERIFY(movie.toggle());
    QVERIFY(movie.toggle()); // released again while the camera gets ready
    QVERIFY(movie.stopPending());
    QVERIFY(stopped.wait(kWait));
    QCOMPARE(movie.state(), MovieRecorder::State::Idle);
    QVERIFY(drainLink());
    const QStringList sent = codes();
    QVERIFY(sent.contains(u"1024"_s));
    QCOMPARE(sent.filter(u"1025"_s).size(), 1);
    QVERIFY(sent.indexOf(u"1025"_s) > sent.indexOf(u"1024"_s));
}

void TestMovie::failedStartGoesBackToIdle() {
    QVERIFY(m_box.box()->addFault(u"1024=error:Card full"_s, true));
    MovieRecorder movie;
    movie.setSettleMs(kSettleMs);
    QSignalSpy failed(&movie, &MovieRecorder::startFailed);
    QSignalSpy started(&movie, &MovieRecorder::recordingStarted);
    QVERIFY(movie.toggle());
    QVERIFY(movie.toggle()); // a pending stop has nothing to stop after a failure
    QVERIFY(failed.wait(kWait));
    QCOMPARE(movie.state(), MovieRecorder::State::Idle);
    QVERIFY(!movie.videoRecording());
    QVERIFY(!movie.stopPending());
    QVERIFY(drainLink());
    QCOMPARE(started.size(), 0);
    QVERIFY(!codes().contains(u"1025"_s));
    QVERIFY(!codes().contains(u"1026"_s));
    // The recorder itself is ready for the next start (on a fresh camera:
    // the simulated one applies a start whose reply it then replaces).
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    QVERIFY(movie.toggle());
    QVERIFY(started.wait(kWait));
    QVERIFY(movie.stop());
    QTRY_COMPARE_WITH_TIMEOUT(movie.state(), MovieRecorder::State::Idle, kWait);
}

QTEST_MAIN(TestMovie)
#include "tst_movie.moc"
