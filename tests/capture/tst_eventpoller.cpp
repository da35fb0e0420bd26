// The event poll after a capture, against the simulated box over loopback:
// its cadence and quiet limit on a hand-moved clock, one fetch at a time
// beside a busy intake, and a release reaching the strip with live view off
// and no other request to carry the event flag.
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/CaptureIntake.h"
#include "capture/EventPoller.h"
#include "capture/ShutterControl.h"
#include "link/commands/TriggerPhotographSocketClient.h"
#include "sim/CardStore.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int kWait = 20000;
const QString kEventList = u"1027"_s;
} // namespace

class TestEventPoller : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void pollsUntilQuietThenStops();
    void newPictureKeepsPolling();
    void busyIntakeIsNotAskedAgain();
    void releaseReachesTheStripWithLiveViewOff();

private:
    int eventFetches() const { return int(m_box.loggedRequestsWithCodes({kEventList}).size()); }
    // One period on: the fetch it starts (if any) is answered and handled
    // before this returns.
    bool step(ManualClock& clock, CaptureIntake& intake, int ms = EventPoller::kIntervalMs) {
        clock.advance(ms);
        return QTest::qWaitFor([&] { return intake.state() == CaptureIntake::State::Idle; },
                               kWait) &&
               drainLink();
    }
    ZUNOFileManager& files() { return ZUNOFileManager::sharedInstance(); }
    SimulatedBox m_box;
};

void TestEventPoller::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestEventPoller::init() {
    CardStore::setLayoutForNewCards(CardLayout::parse(u"fresh").value());
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNODefaults::setAutoThumbnails(true);
    ZUNODefaults::setAutoDownload(false);
    ZUNODefaults::setIgnoreRawThumbnails(true);
    files().cleanCaptureCache();
    RunFlags::sharedInstance().setIsPushDownloadImageList(false);
}

void TestEventPoller::pollsUntilQuietThenStops() {
    ManualClock clock;
    CaptureIntake intake(files());
    EventPoller poller(intake, nullptr, clock);
    QSignalSpy polling(&poller, &EventPoller::pollingChanged);
    poller.captureEnded();
    QVERIFY(poller.isPolling());
    QCOMPARE(eventFetches(), 0); // the first one period after the capture
    for (int period = 1; period * EventPoller::kIntervalMs < EventPoller::kQuietLimitMs; ++period) {
        QVERIFY(step(clock, intake));
        QCOMPARE(eventFetches(), period);
    }
    const int fetches = eventFetches();
    QVERIFY(step(clock, intake));
    QVERIFY(!poller.isPolling());
    QCOMPARE(polling.size(), 2);
    // Back to the mode poll alone: no timer is left running.
    QVERIFY(step(clock, intake, 60000));
    QCOMPARE(eventFetches(), fetches);
    QCOMPARE(clock.pendingWaits(), 0);
    QCOMPARE(poller.fetchesStarted(), quint64(fetches));

    // The next capture starts it again.
    poller.captureEnded();
    QVERIFY(step(clock, intake));
    QCOMPARE(eventFetches(), fetches + 1);
}

void TestEventPoller::newPictureKeepsPolling() {
    ManualClock clock;
    CaptureIntake intake(files());
    EventPoller poller(intake, nullptr, clock);
    QSignalSpy stored(&intake, &CaptureIntake::thumbnailStored);
    poller.captureEnded();
    // Late in the quiet period the camera writes a picture (its own shutter,
    // a burst's last frame): it is found at the next period...
    const int late = EventPoller::kQuietLimitMs - 2 * EventPoller::kIntervalMs;
    for (int ms = 0; ms < late; ms += EventPoller::kIntervalMs)
        QVERIFY(step(clock, intake));
    Outcome<QString> shot;
    TriggerPhotographSocketClient::sharedClient().takePhotographWithMode(0, shot.completion());
    QVERIFY(shot.wait());
    QVERIFY(!shot.error);
    QVERIFY(QTest::qWaitFor([&] { return m_box.filesWaiting(); }, kWait));
    QVERIFY(step(clock, intake));
    QCOMPARE(stored.size(), 1);
    // ...and the quiet limit counts again from there.
    for (int ms = 0; ms < EventPoller::kQuietLimitMs - EventPoller::kIntervalMs;
         ms += EventPoller::kIntervalMs) {
        QVERIFY(step(clock, intake));
        QVERIFY(poller.isPolling());
    }
    QVERIFY(step(clock, intake));
    QVERIFY(step(clock, intake));
    QVERIFY(!poller.isPolling());
    QCOMPARE(stored.size(), 1);
}

void TestEventPoller::busyIntakeIsNotAskedAgain() {
    ManualClock clock;
    CaptureIntake intake(files());
    EventPoller poller(intake, nullptr, clock);
    QSignalSpy finished(&intake, &CaptureIntake::finished);
    // The box holds its answer: the fetch the event flag started is in
    // flight across several periods.
    QVERIFY(m_box.box()->addFault(u"1027=hold"_s, true));
    intake.fetchEvents();
    poller.captureEnded();
    for (int i = 0; i < 4; ++i)
        clock.advance(EventPoller::kIntervalMs);
    QVERIFY(QTest::qWaitFor([&] { return m_box.box()->heldReplies() == 1; }, kWait));
    QCOMPARE(poller.fetchesStarted(), quint64(0));
    QCOMPARE(clock.pendingWaits(), 0); // waits on the intake, not on a timer
    QVERIFY(releaseHeldReply(*m_box.box()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    // A period after the intake is done, the poller asks again.
    QCOMPARE(clock.pendingWaits(), 1);
    QVERIFY(step(clock, intake));
    QCOMPARE(poller.fetchesStarted(), quint64(1));
    QCOMPARE(eventFetches(), 2);
}

void TestEventPoller::releaseReachesTheStripWithLiveViewOff() {
    CaptureIntake intake(files());
    EventPoller poller(intake);
    ShutterControl shutter;
    connect(&shutter, &ShutterControl::captureEnded, &poller, &EventPoller::captureEnded);
    QSignalSpy stored(&intake, &CaptureIntake::thumbnailStored);
    ShutterControl::Context context;
    QVERIFY(shutter.press(context, ShutterRule::Source::Button));
    QVERIFY(shutter.release(context, ShutterRule::Source::Button));
    QVERIFY(stored.wait(kWait));
    const QString entry = stored.first().first().toString();
    bool inStrip = false;
    for (const Capture& capture : ZUNODataManager::sharedInstance().allThumbArray())
        inStrip |= capture.remotePath == entry;
    QVERIFY(inStrip);
    QVERIFY(poller.isPolling());
    poller.stop();
    QVERIFY(!poller.isPolling());
}

QTEST_GUILESS_MAIN(TestEventPoller)
#include "tst_eventpoller.moc"
