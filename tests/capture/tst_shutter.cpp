// The shutter's decision table, and its exposures against the simulated box
// over loopback: the box's request log is the oracle of what was sent.
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "capture/ShutterControl.h"
#include "capture/ShutterRule.h"
#include "capture/TimeExposure.h"
#include "core/FeatureModes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using ShutterRule::Branch;
using ShutterRule::Source;

// Lets the enum travel through the data tables as a QVariant, for addColumn<Branch>() and QFETCH.
// The macro has to stand outside any namespace, hence its place above the anonymous one.
Q_DECLARE_METATYPE(ShutterRule::Branch)

namespace {
constexpr int kWait = 20000;

// Flags are found by substring, so the words may come in any order and an empty text leaves them
// all off. "timing" does not contain "time": "timing" sets one flag, "time timing" sets both.
ShutterRule::Flags flagsOf(const QString& text) {
    ShutterRule::Flags flags;
    flags.isBulb = text.contains(u"bulb");
    flags.isTime = text.contains(u"time");
    flags.timing = text.contains(u"timing");
    flags.isContinuous = text.contains(u"continuous");
    flags.isMovie = text.contains(u"movie");
    return flags;
}

// The camera-command codes only: polls and the like are not sent here.
const QStringList kShutterCodes{u"1006"_s, u"1007"_s, u"1008"_s, u"1024"_s, u"1025"_s, u"1032"_s,
                                u"1033"_s, u"1034"_s, u"1035"_s, u"1036"_s, u"1039"_s};
} // namespace

// One instance serves all tests, so the box and the clock outlive each of them. init() resets the
// box but not the clock: a test that leaves a pause pending on it would upset the exact
// pendingWaits() count in bulbFailedStartSendsNoStop().
class TestShutter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void branches_data();
    void branches();
    void spaceDiffers_data();
    void spaceDiffers();
    void timeCodes_data();
    void timeCodes();

    void singlePicture_data();
    void singlePicture();
    void bulbReleaseFollowsThePress();
    void bulbDoublePressOpensOnce();
    void bulbFailedStartSendsNoStop();
    void continuous_data();
    void continuous();
    void timeExposureRoundTrip();
    void timeExposureFailures_data();
    void timeExposureFailures();

private:
    // Keeps the order of the log but drops codes outside the list. The shutter speed settings
    // (1004) are among those dropped, so the time exposure tests look for them in
    // loggedRequests().
    QStringList sent() const { return m_box.loggedCodes(kShutterCodes); }
    // Waits for `done`, moving the clock on to each pause as it is asked
    // for: the exposures' holds and settle times pass without being waited.
    bool waitMovingClock(const std::function<bool()>& done) {
        // qWaitFor() calls the lambda again and again and handles events in between, so a pause
        // asked for after a later answer is met on a following round.
        return QTest::qWaitFor(
            [&] {
                // A negative due time means no pause is pending. With the clock at 400 and a pause
                // due at 1000, the clock moves on by 600. It loops because the end of one pause
                // may lead to the next.
                for (qint64 due; (due = m_clock.nextDueMs()) >= 0;)
                    m_clock.advance(due - m_clock.nowMs());
                return done();
            },
            kWait);
    }

    SimulatedBox m_box;
    ManualClock m_clock;
};

void TestShutter::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

// Runs before every data row too, so each row begins with a Canon; the Nikon row of continuous()
// changes the box and the identity afterwards.
void TestShutter::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNODefaults::setLiveViewZoom(0);
}

void TestShutter::branches_data() {
    QTest::addColumn<long>("mode");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<Branch>("branch");
    // The column is declared as long and QTestLib checks each value's type against it, so the
    // modes streamed into the rows must be long as well.
    const long single = FeatureModes::kSingle;
    QTest::newRow("single") << single << u""_s << Branch::Single;
    QTest::newRow("bulb wins over time and continuous")
        << single << u"bulb time continuous"_s << Branch::Bulb;
    QTest::newRow("time starts") << single << u"time"_s << Branch::TimeStart;
    QTest::newRow("timing ends") << single << u"timing"_s << Branch::TimeEnd;
    // While a time exposure runs, the poll can still report "time". The running exposure has to
    // win, or the click meant to end it would start another.
    QTest::newRow("time while timing ends") << single << u"time timing"_s << Branch::TimeEnd;
    QTest::newRow("continuous") << single << u"continuous"_s << Branch::Continuous;
    QTest::newRow("camera movie program") << single << u"movie bulb"_s << Branch::Movie;
    // Outside the single mode the feature mode decides: the bulb flag here, and the flags in the
    // rows below, change nothing.
    QTest::newRow("movie mode") << FeatureModes::kMovie << u"bulb"_s << Branch::Movie;
    QTest::newRow("bulb program") << FeatureModes::kBulb << u"time"_s << Branch::BulbProgram;
    QTest::newRow("focus stacking")
        << FeatureModes::kFocusStacking << u""_s << Branch::ProgramPanel;
    QTest::newRow("time-lapse") << FeatureModes::kTimeLapse << u"bulb"_s << Branch::ProgramPanel;
    QTest::newRow("bracketing") << FeatureModes::kBracketing << u""_s << Branch::Bracketing;
    QTest::newRow("continuous mode has no shutter action")
        << FeatureModes::kContinuous << u"bulb"_s << Branch::None;
}

void TestShutter::branches() {
    QFETCH(long, mode);
    QFETCH(QString, flags);
    QFETCH(Branch, branch);
    QCOMPARE(ShutterRule::branchFor(mode, flagsOf(flags)), branch);
}

// Each text has five places, three for the press and two for the release, and a dash means "does
// not". For bulb, "tmd-c" reads: the press is ignored while busy, marks busy and dezooms; the
// release leaves the zoom alone and clears busy. The space bar's "-md-c" differs in the busy test
// alone.
void TestShutter::spaceDiffers_data() {
    QTest::addColumn<Branch>("branch");
    QTest::addColumn<bool>("canon");
    // press: busy test, marks busy, dezooms; release: dezooms, clears busy
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("space");
    QTest::newRow("bulb") << Branch::Bulb << true << u"tmd-c"_s << u"-md-c"_s;
    QTest::newRow("continuous canon") << Branch::Continuous << true << u"-md-c"_s << u"-----"_s;
    // On a Nikon the release does not clear the busy mark, because the stop that belongs to the
    // press has done so already.
    QTest::newRow("continuous nikon") << Branch::Continuous << false << u"-md--"_s << u"-----"_s;
    QTest::newRow("movie") << Branch::Movie << true << u"---d-"_s << u"-----"_s;
    QTest::newRow("bulb program") << Branch::BulbProgram << true << u"---d-"_s << u"-----"_s;
    QTest::newRow("program panel") << Branch::ProgramPanel << true << u"---d-"_s << u"-----"_s;
    // The one branch with something to do where button and space bar do the same.
    QTest::newRow("bracketing") << Branch::Bracketing << true << u"---d-"_s << u"---d-"_s;
    QTest::newRow("single") << Branch::Single << true << u"-----"_s << u"-----"_s;
}

void TestShutter::spaceDiffers() {
    QFETCH(Branch, branch);
    QFETCH(bool, canon);
    QFETCH(QString, button);
    QFETCH(QString, space);
    // Puts both plans into one text, so that a failed comparison shows all five decisions at once.
    // The camera's make matters to the release plan alone.
    const auto describe = [&](Source source) {
        const ShutterRule::PressPlan press = ShutterRule::pressPlan(branch, source);
        const ShutterRule::ReleasePlan release = ShutterRule::releasePlan(branch, source, canon);
        QString text;
        text += press.ignoreWhileBusy ? u't' : u'-';
        text += press.markBusy ? u'm' : u'-';
        text += press.dezoom ? u'd' : u'-';
        text += release.dezoom ? u'd' : u'-';
        text += release.clearBusy ? u'c' : u'-';
        return text;
    };
    QCOMPARE(describe(Source::Button), button);
    QCOMPARE(describe(Source::Space), space);
}

// A choice is the camera's own number followed by its label, and the code is that number, not the
// place in the list: "4 time" stands first and gives 4. Upper and lower case count alike. Since 0
// is a valid code, as for "0 Bulb", a code not found is -1.
void TestShutter::timeCodes_data() {
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<long>("timeCode");
    QTest::addColumn<long>("bulbCode");
    QTest::newRow("both") << QStringList{u"0 Bulb"_s, u"1 Time"_s, u"2 30\""_s} << 1L << 0L;
    QTest::newRow("no bulb") << QStringList{u"4 time"_s, u"5 1/60"_s} << 4L << -1L;
    QTest::newRow("neither") << QStringList{u"0 1/60"_s} << -1L << -1L;
    // Labels without a number in front give no code, even when the words match.
    QTest::newRow("not numbered") << QStringList{u"bulb"_s, u"time"_s} << -1L << -1L;
    QTest::newRow("empty") << QStringList{} << -1L << -1L;
}

void TestShutter::timeCodes() {
    QFETCH(QStringList, choices);
    QFETCH(long, timeCode);
    QFETCH(long, bulbCode);
    const TimeExposure::Codes codes = TimeExposure::codesIn(choices);
    QCOMPARE(codes.timeCode, timeCode);
    QCOMPARE(codes.bulbCode, bulbCode);
}

// "codes" is the exact order expected at the box: the zoom reset (1039) or the stop of live view
// (1008) has to come before the capture (1036).
void TestShutter::singlePicture_data() {
    QTest::addColumn<bool>("liveViewOn");
    QTest::addColumn<bool>("needStop");
    QTest::addColumn<long>("zoom");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("plain") << false << false << 0L << QStringList{u"1036"_s};
    QTest::newRow("zoomed: reset, then capture without waiting")
        << true << false << 2L << QStringList{u"1039"_s, u"1036"_s};
    QTest::newRow("live view left for the capture and restarted")
        << true << true << 0L << QStringList{u"1008"_s, u"1036"_s};
}

void TestShutter::singlePicture() {
    QFETCH(bool, liveViewOn);
    QFETCH(bool, needStop);
    QFETCH(long, zoom);
    QFETCH(QStringList, codes);
    ShutterControl shutter(nullptr, m_clock);
    QSignalSpy sent(&shutter, &ShutterControl::singleCaptureSent);
    QSignalSpy restart(&shutter, &ShutterControl::restartLiveViewRequested);
    QSignalSpy zoomReset(&shutter, &ShutterControl::zoomReset);
    QSignalSpy ended(&shutter, &ShutterControl::captureEnded);
    ShutterControl::Context context;
    context.liveViewOn = liveViewOn;
    context.needStopLiveView = needStop;
    context.liveViewZoom = zoom;
    QVERIFY(shutter.press(context, Source::Button));
    QVERIFY(!shutter.press(context, Source::Button)); // a held press is not pressed again
    // Drained before the log is read, so that anything sent by the press would have arrived and
    // would fail the next comparison.
    QVERIFY(drainLink());
    // The spy named "sent" hides the method of that name in this function, hence the explicit
    // this->.
    QCOMPARE(this->sent(), QStringList{}); // a single picture acts on release
    QVERIFY(shutter.release(context, Source::Button));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, kWait);
    QVERIFY(drainLink());
    QCOMPARE(this->sent(), codes);
    // The restart is asked for just in the row where live view had to be left; in the other rows
    // no such signal may come.
    QTRY_COMPARE_WITH_TIMEOUT(restart.size(), needStop ? 1 : 0, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(zoomReset.size(), zoom > 0 ? 1 : 0, kWait);
    // Once the release is answered, not at the press.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWait);
    if (zoom > 0)
        QCOMPARE(ZUNODefaults::liveViewZoom(), 0);
}

void TestShutter::bulbReleaseFollowsThePress() {
    ShutterControl shutter(nullptr, m_clock);
    QSignalSpy finished(&shutter.bulb(), &BulbExposure::finished);
    QSignalSpy ended(&shutter, &ShutterControl::captureEnded);
    ShutterControl::Context context;
    context.flags.isBulb = true;
    QVERIFY(shutter.press(context, Source::Button));
    QVERIFY(shutter.busy());
    // A poll between press and release says the camera left bulb: the
    // release still closes the exposure it opened.
    context.flags.isBulb = false;
    QVERIFY(shutter.release(context, Source::Button));
    // The busy mark goes at the release itself, while the exposure still has to be closed:
    // "finished" comes later, once the hold has passed on the manual clock.
    QVERIFY(!shutter.busy());
    QVERIFY(waitMovingClock([&] { return !finished.isEmpty(); }));
    // The signal's argument tells success: true here, false after the refused start in
    // bulbFailedStartSendsNoStop().
    QVERIFY(finished.first().first().toBool());
    QVERIFY(drainLink());
    QCOMPARE(sent(), (QStringList{u"1032"_s, u"1033"_s}));
    QCOMPARE(shutter.bulb().state(), BulbExposure::State::Idle);
    QCOMPARE(ended.size(), 1);
}

void TestShutter::bulbDoublePressOpensOnce() {
    ShutterControl shutter(nullptr, m_clock);
    QSignalSpy finished(&shutter.bulb(), &BulbExposure::finished);
    ShutterControl::Context context;
    context.flags.isBulb = true;
    // Space has no busy test: the exposure's own state keeps it to one.
    QVERIFY(shutter.press(context, Source::Space));
    QVERIFY(shutter.release(context, Source::Space));
    // The shutter accepts this press and returns true, but the exposure, still closing, opens
    // nothing for it. The log below therefore holds one pair of 1032 and 1033, not two.
    QVERIFY(shutter.press(context, Source::Space)); // while the first is closing
    QVERIFY(shutter.release(context, Source::Space));
    QVERIFY(waitMovingClock([&] { return !finished.isEmpty(); }));
    QVERIFY(drainLink());
    // Delivers signals still queued, so that a second "finished" would be counted on the next
    // line.
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(sent(), (QStringList{u"1032"_s, u"1033"_s}));

    // Once closed, the next press opens a new exposure.
    QVERIFY(shutter.press(context, Source::Space));
    QVERIFY(shutter.release(context, Source::Space));
    QVERIFY(waitMovingClock([&] { return finished.size() == 2; }));
    // The log was not cleared in between, so it holds the pairs of both exposures.
    QCOMPARE(sent(), (QStringList{u"1032"_s, u"1033"_s, u"1032"_s, u"1033"_s}));
}

void TestShutter::bulbFailedStartSendsNoStop() {
    QVERIFY(m_box.box()->addFault(u"1032=error:Busy"_s, true));
    // Uses the exposure without ShutterControl, so its own states alone decide what is sent.
    BulbExposure bulb(nullptr, m_clock);
    QSignalSpy finished(&bulb, &BulbExposure::finished);
    QVERIFY(bulb.press());
    QVERIFY(bulb.release()); // within the first second: the close would wait
    // Waits without moving the clock. With waitMovingClock() the minimum hold could run out before
    // the refusal arrived, and the close would no longer be the cancelled one this test is about.
    QVERIFY(finished.wait(kWait));
    QVERIFY(!finished.first().first().toBool());
    // Past the minimum hold: the cancelled close never goes out.
    QCOMPARE(m_clock.pendingWaits(), 1);
    // The wait that release() asked for is still pending although its exposure has failed. Letting
    // it run out shows that it sends no 1033 when it ends.
    m_clock.advance(BulbExposure::kMinimumMs);
    QVERIFY(drainLink());
    QCOMPARE(sent(), QStringList{u"1032"_s});
    QCOMPARE(bulb.state(), BulbExposure::State::Idle);
}

// On a Canon the press starts the burst (1034) and the release stops it (1035). On a Nikon the
// press sends both, and the release sends both once more.
void TestShutter::continuous_data() {
    QTest::addColumn<bool>("canon");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("canon") << true << QStringList{u"1034"_s, u"1035"_s};
    QTest::newRow("nikon") << false << QStringList{u"1034"_s, u"1035"_s, u"1034"_s, u"1035"_s};
}

void TestShutter::continuous() {
    QFETCH(bool, canon);
    QFETCH(QStringList, codes);
    if (!canon) {
        // The box's personality, the identified camera and context.canon have to agree, so all
        // three are changed for the Nikon row.
        m_box.reset(u"nikon"_s);
        identifyAs(u"Nikon"_s, u"Nikon D750"_s);
    }
    ShutterControl shutter(nullptr, m_clock);
    QSignalSpy enabled(&shutter, &ShutterControl::shutterEnabledChanged);
    QSignalSpy ended(&shutter, &ShutterControl::captureEnded);
    ShutterControl::Context context;
    context.canon = canon;
    context.flags.isContinuous = true;
    QVERIFY(shutter.press(context, Source::Button));
    QVERIFY(shutter.busy());
    // On a Nikon the press's own stop clears the mark; the release is later.
    if (!canon)
        QTRY_VERIFY_WITH_TIMEOUT(!shutter.busy(), kWait);
    QVERIFY(shutter.release(context, Source::Button));
    if (!canon) {
        QVERIFY(!shutter.shutterEnabled());
        // The Nikon release disables the shutter at once and enables it again later. wait() needs
        // a signal emitted from here on, so one sent from within release() does not satisfy it.
        QVERIFY(enabled.wait(kWait));
    }
    QTRY_VERIFY_WITH_TIMEOUT(shutter.shutterEnabled(), kWait);
    QVERIFY(drainLink());
    QCOMPARE(sent(), codes);
    QVERIFY(!shutter.busy());
    // The burst ends with the release's stop, not the Nikon press's own.
    QCOMPARE(ended.size(), 1);
}

// Time exposure works by clicks: a press and release start it, another pair ends it. The context
// keeps saying isTime throughout, so the control must know from its own TimeExposure that one is
// running.
void TestShutter::timeExposureRoundTrip() {
    ShutterControl shutter(nullptr, m_clock);
    TimeExposure& time = shutter.timeExposure();
    QSignalSpy started(&time, &TimeExposure::exposureStarted);
    QSignalSpy ended(&time, &TimeExposure::exposureEnded);
    QSignalSpy failed(&shutter, &ShutterControl::captureFailed);
    QSignalSpy captureEnded(&shutter, &ShutterControl::captureEnded);
    ShutterControl::Context context;
    context.flags.isTime = true;
    QVERIFY(shutter.press(context, Source::Button));
    QVERIFY(shutter.release(context, Source::Button));
    // A second click while the exposure is still starting starts no other.
    QVERIFY(shutter.press(context, Source::Button));
    QVERIFY(shutter.release(context, Source::Button));
    // The extra click above must not have counted as the ending one either: the exposure is still
    // running once it has started.
    QVERIFY(waitMovingClock([&] { return !started.isEmpty(); }));
    QVERIFY(time.timing());
    QCOMPARE(time.state(), TimeExposure::State::Exposing);
    // Codes taken from the camera's list of shutter speeds. Both must have been found, and 0
    // counts as found.
    const TimeExposure::Codes codes = time.codes();
    QVERIFY(codes.timeCode >= 0 && codes.bulbCode >= 0);

    // The next click ends it, though the poll still reports "time" only.
    QVERIFY(shutter.press(context, Source::Button));
    QVERIFY(shutter.release(context, Source::Button));
    QVERIFY(waitMovingClock([&] { return !ended.isEmpty(); }));
    // "exposureEnded" may come before the shutter speed is back on time, so the idle state is
    // awaited separately; the request log is complete only after that.
    QVERIFY(waitMovingClock([&] { return time.state() == TimeExposure::State::Idle; }));
    QVERIFY(drainLink());
    QCOMPARE(started.size(), 1);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(captureEnded.size(), 1);
    QCOMPARE(sent(), (QStringList{u"1032"_s, u"1033"_s}));
    // The shutter went to bulb before the start and back to time at the end.
    const QString set = u"1004:shutterspeed=%1"_s;
    // With codes 0 for bulb and 1 for time, the two requests would be "1004:shutterspeed=0" and
    // then "1004:shutterspeed=1". No other 1004 may appear.
    QCOMPARE(m_box.loggedRequests().filter(QRegularExpression(u"^1004:"_s)),
             (QStringList{set.arg(codes.bulbCode), set.arg(codes.timeCode)}));
}

void TestShutter::timeExposureFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("shutterSets");
    // Without the list no code is known, so there is nothing to set and no exposure to start.
    QTest::newRow("no shutter list") << u"1003=error:Busy"_s << QStringList{} << 0;
    // Refused requests are logged too. The shutter speed is set twice, as in the round trip, but
    // 1032 never goes out.
    QTest::newRow("switch to bulb refused") << u"1004=error:Busy"_s << QStringList{} << 2;
    // The refused 1032 is in the log with no 1033 after it: an exposure that did not open is not
    // closed.
    QTest::newRow("start refused") << u"1032=error:Busy"_s << QStringList{u"1032"_s} << 2;
}

void TestShutter::timeExposureFailures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, codes);
    QFETCH(int, shutterSets);
    QVERIFY(m_box.box()->addFault(fault, true));
    TimeExposure time(nullptr, m_clock);
    QSignalSpy failed(&time, &TimeExposure::failed);
    QSignalSpy started(&time, &TimeExposure::exposureStarted);
    QVERIFY(time.press());
    QVERIFY(waitMovingClock([&] { return !failed.isEmpty(); }));
    // The state is already back to idle when the failure is seen, so a new press could follow
    // straight away.
    QCOMPARE(time.state(), TimeExposure::State::Idle);
    QVERIFY(!time.timing());
    // Drained first, so that the counts below include whatever was still sent after the failure
    // was reported.
    QVERIFY(drainLink());
    QCOMPARE(started.size(), 0);
    QCOMPARE(sent(), codes);
    QCOMPARE(m_box.loggedRequests().filter(QRegularExpression(u"^1004:"_s)).size(), shutterSets);
}

QTEST_MAIN(TestShutter)
#include "tst_shutter.moc"
