// The timed bulb program against the simulated box over loopback, its clock
// advanced by hand: the box's request log is the oracle of what was sent.
#include "LinkOutcome.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "programs/TimedBulbProgram.h"
#include "wire/WireFormat.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using State = TimedBulbProgram::State;

namespace {
// Limit in real milliseconds for waiting on the box. The program's own time comes from the manual
// clock and stands still during these waits.
constexpr int kWait = 20000;
} // namespace

// Each test drives a real program object through its states and then compares the codes the box
// logged. Two kinds of time are kept apart: exposures and retries run on the manual clock, while
// answers arrive through the event loop in real time.
class TestTimedBulb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void exposureLength_data();
    void exposureLength();
    void startNeedsTheProgram();
    void timedRun_data();
    void timedRun();
    void timedFromTheOpenReply();
    void failedOpenIsReported_data();
    void failedOpenIsReported();
    void failedCloseIsRetried_data();
    void failedCloseIsRetried();
    void endsEarly_data();
    void endsEarly();
    void leaveClosesFirst_data();
    void leaveClosesFirst();
    void destroyedWhileOpenCloses();

private:
    // The bulb codes (1030-1033) the box received, in order.
    QStringList bulbCodes() const;
    // Enters the program and waits for the box's answer to 1030.
    bool enter(TimedBulbProgram& program);
    bool leave(TimedBulbProgram& program);
    // Advances the clock, then lets every request that caused reach the box.
    bool advance(qint64 ms);
    void refuseCloses(bool refuse);
    // A failed close was answered and its retry waits on the clock.
    bool retryWaiting() const;

    // One box serves all tests: it is started once and reset before each test, so its log starts
    // afresh.
    SimulatedBox m_box;
    // Replaced before each test. Programs take the clock at construction, so each test's program
    // must be gone before the next test begins.
    std::unique_ptr<ManualClock> m_clock;
};

void TestTimedBulb::initTestCase() {
    // Signal spies store arguments as QVariant, and the tests read the ProgramEnd back out of the
    // ended signal.
    qRegisterMetaType<ProgramEnd>();
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestTimedBulb::init() {
    // A close sent by a program that went away reaches the box before the reset.
    QVERIFY(drainLink());
    // The reset must follow the drain. Otherwise a late 1033 from the last test would land in the
    // fresh log and break the exact list comparisons.
    m_box.reset();
    m_clock = std::make_unique<ManualClock>();
}

// Keeps just the four codes of this program: 1030 enters, 1032 opens the shutter, 1033 closes it
// and 1031 leaves. Other requests do not disturb the comparisons.
QStringList TestTimedBulb::bulbCodes() const {
    return m_box.loggedRequestsAmong({u"1030"_s, u"1031"_s, u"1032"_s, u"1033"_s});
}

// The spy is attached before the call so that the signal is counted. wait() needs a signal that
// arrives after it starts, so the answer has to come through the event loop; the signal's first
// argument tells whether entering worked.
bool TestTimedBulb::enter(TimedBulbProgram& program) {
    QSignalSpy entered(&program, &TimedBulbProgram::programEntered);
    program.enterProgram();
    return entered.wait(kWait) && entered.first().first().toBool();
}

// Asks to leave only from Idle. In another state it just waits, which succeeds if leaving is
// already under way and returns false after the time limit if not.
bool TestTimedBulb::leave(TimedBulbProgram& program) {
    if (program.state() == State::Idle)
        program.leaveProgram();
    return QTest::qWaitFor([&] { return program.state() == State::Outside; }, kWait);
}

// The refusal stays in force for each close until it is lifted, and lifting it clears all raw
// replies, not just the one for 1033. Code 2002 and the text "Camera busy" are both checked later
// in failedCloseIsRetried.
void TestTimedBulb::refuseCloses(bool refuse) {
    // A raw reply: the box refuses without acting, so the camera stays open.
    if (refuse)
        m_box.box()->setRawReply(u"1033"_s, WireFormat::encodeHeaderField("2002,11,0") +
                                                QByteArrayLiteral("Camera busy"));
    else
        m_box.box()->clearRawReplies();
}

// Compares the next due time with now plus the retry delay, exactly. This works because the clock
// stands still while the test waits; advancing it between the refusal and this check would make
// the answer false.
bool TestTimedBulb::retryWaiting() const {
    return m_clock->nextDueMs() == m_clock->nowMs() + TimedBulbProgram::kCloseRetry.steadyDelayMs;
}

// Proves that a request was or was not sent, but not that the program has reached its next state.
// Tests that need the state move the clock directly and then wait for it.
bool TestTimedBulb::advance(qint64 ms) {
    m_clock->advance(ms);
    return drainLink();
}

// The exposure is minutes * 60 + seconds + 1: 2:30 gives 120 + 30 + 1 = 151, and 59:59 gives 3600.
// Minutes and seconds must each lie between 0 and 59; anything else gives -1.
void TestTimedBulb::exposureLength_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("exposure");
    QTest::newRow("0:00 is one second") << 0 << 0 << 1;
    QTest::newRow("0:01") << 0 << 1 << 2;
    QTest::newRow("2:30") << 2 << 30 << 151;
    QTest::newRow("1:00") << 1 << 0 << 61;
    QTest::newRow("59:59, the longest") << 59 << 59 << 3600;
    QTest::newRow("60 minutes") << 60 << 0 << -1;
    QTest::newRow("60 seconds") << 0 << 60 << -1;
    QTest::newRow("negative minutes") << -1 << 0 << -1;
    QTest::newRow("negative seconds") << 0 << -1 << -1;
}

void TestTimedBulb::exposureLength() {
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, exposure);
    QCOMPARE(TimedBulbProgram::exposureSeconds(minutes, seconds), exposure);
    TimedBulbProgram program(*m_clock);
    // Sets a known good length of 6 seconds first, so that a refused length can be told from one
    // that was taken over.
    QVERIFY(program.setLength(0, 5));
    QCOMPARE(program.setLength(minutes, seconds), exposure > 0);
    // A refused length leaves the last good one.
    QCOMPARE(program.plannedSeconds(), exposure > 0 ? exposure : 6);
}

// Outside the program both start and leave do nothing. The link is drained before the log is read,
// so a request sent by mistake would have arrived by then.
void TestTimedBulb::startNeedsTheProgram() {
    TimedBulbProgram program(*m_clock);
    QVERIFY(!program.start());
    program.leaveProgram();
    QVERIFY(drainLink());
    QCOMPARE(bulbCodes(), QStringList());
    QCOMPARE(program.state(), State::Outside);
    QVERIFY(!program.isBulbing());
}

void TestTimedBulb::timedRun_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("exposure");
    QTest::newRow("0:00") << 0 << 0 << 1;
    QTest::newRow("2:30") << 2 << 30 << 151;
}

void TestTimedBulb::timedRun() {
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, exposure);
    // The traces are off by default; this run asks for them.
    LogCapture log(u"zuno.trace.info=true"_s);
    TimedBulbProgram program(*m_clock);
    QVERIFY(program.setLength(minutes, seconds));
    // What the workspace sees, in order.
    QStringList seen;
    // Both signals write into one list, which records their order relative to each other. They are
    // connected before entering so that the first Idle is caught.
    connect(&program, &TimedBulbProgram::stateChanged, &program, [&](State state) {
        seen << QString::fromLatin1(QMetaEnum::fromType<State>().valueToKey(int(state)));
    });
    connect(&program, &TimedBulbProgram::bulbingChanged, &program,
            [&](bool bulbing) { seen << (bulbing ? u"bulbing"_s : u"not bulbing"_s); });
    QSignalSpy ended(&program, &ShootingProgram::ended);

    QVERIFY(enter(program));
    QVERIFY(program.start());
    QVERIFY(program.isRunning());
    // The program counts as bulbing from the press on, before the box has answered the open
    // request.
    QVERIFY(program.isBulbing());
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), State::Exposing, kWait);
    QCOMPARE(program.remainingMs(), qint64(exposure) * 1000);

    // Stops one millisecond short of the end to show that no close has gone out. Elapsed seconds
    // round down and the rest rounds up: 150999 ms of 151 s reads "150 s of 151 s, 1 s left".
    QVERIFY(advance(exposure * 1000 - 1));
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s}));
    QCOMPARE(program.progressText(), u"%1 s of %2 s, 1 s left"_s.arg(exposure - 1).arg(exposure));
    // The last millisecond makes the close due. The test then waits for the ended signal, because
    // the run is over only once the box has answered that close.
    m_clock->advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWait);
    const auto end = ended.first().first().value<ProgramEnd>();
    QCOMPARE(end.kind, ProgramEnd::Kind::Completed);
    QCOMPARE(end.done, exposure);
    QCOMPARE(end.planned, exposure);
    QCOMPARE(program.exposedMs(), qint64(exposure) * 1000);
    QVERIFY(!program.isBulbing());

    QVERIFY(leave(program));
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1031"_s}));
    // The order matters to listeners: bulbing is announced before Opening and withdrawn before
    // Idle, so whoever reacts to Idle finds the exposure already over.
    QCOMPARE(seen, (QStringList{u"Idle"_s, u"bulbing"_s, u"Opening"_s, u"Exposing"_s, u"Closing"_s,
                                u"not bulbing"_s, u"Idle"_s, u"Leaving"_s, u"Outside"_s}));
    // Leaving after a finished exposure must not report a second end.
    QCOMPARE(ended.size(), 1);
    const QStringList lines = log.lines();
    // count() compares whole lines, so these texts must equal the program's trace lines letter for
    // letter.
    QCOMPARE(lines.count(u"Buld shoot start"_s), 1);
    QCOMPARE(lines.count(u"Buld shoot over"_s), 1);
}

void TestTimedBulb::timedFromTheOpenReply() {
    // The reply to 1032 comes slowly; meanwhile the program's clock moves.
    m_box.box()->addFault(u"1032"_s, {FaultPlan::Kind::Drip, u"10"_s, true});
    TimedBulbProgram program(*m_clock);
    QVERIFY(program.setLength(0, 4)); // 5 s
    QVERIFY(enter(program));
    QVERIFY(program.start());
    // The exposure is 5 s and the clock moves 7 s before the open is answered. If the time ran
    // from the request, the close would be due already and 1033 would show up in the log.
    m_clock->advance(7000); // longer than the exposure, before any reply
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), State::Exposing, kWait);
    QVERIFY(drainLink());
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s}));
    // The clock stands at 7000, yet nothing is exposed: counting starts at the reply. The close is
    // then due at 12000, which the next steps reach with 4999 and 1.
    QCOMPARE(program.exposedMs(), qint64(0));

    QVERIFY(advance(4999));
    QCOMPARE(bulbCodes().count(u"1033"_s), 0);
    m_clock->advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), State::Idle, kWait);
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s, u"1033"_s}));
    QCOMPARE(program.exposedMs(), qint64(5000));
    QVERIFY(leave(program));
}

void TestTimedBulb::failedOpenIsReported_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("boxAnswered");
    // The box said no: one close to be safe, whatever it answers.
    QTest::newRow("box refuses") << u"1032=error:Mirror locked"_s << u"Mirror locked"_s << true;
    // The reply was lost after the box acted: the close does the cleaning.
    QTest::newRow("reply lost") << u"1032=close-header:3"_s << u""_s << false;
}

// After a failed open the program still sends one close, because a lost reply does not tell
// whether the shutter opened. The run ends as failed with nothing done, and the program is back in
// Idle, from where it can be left.
void TestTimedBulb::failedOpenIsReported() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(bool, boxAnswered);
    QVERIFY(m_box.box()->addFault(fault, true));
    TimedBulbProgram program(*m_clock);
    QSignalSpy ended(&program, &ShootingProgram::ended);
    QVERIFY(enter(program));
    QVERIFY(program.start());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWait);
    const auto end = ended.first().first().value<ProgramEnd>();
    QCOMPARE(end.kind, ProgramEnd::Kind::Failed);
    QVERIFY2(end.reason.startsWith(u"opening the shutter failed: "_s), qPrintable(end.reason));
    QVERIFY2(end.reason.contains(reason), qPrintable(end.reason));
    QVERIFY(!end.reason.contains(u"may still be open"_s)); // the close was answered
    QCOMPARE(end.done, 0);
    QVERIFY(program.lastError());
    // Separates the two causes: an error sent by the box counts as its reply, a lost connection
    // does not.
    QCOMPARE(program.lastError()->isBoxReply(), boxAnswered);
    QVERIFY(!program.isBulbing());
    QCOMPARE(program.state(), State::Idle);
    QVERIFY(leave(program));
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1031"_s}));
}

// Takes the number of failures from the retry setting, so the second row keeps failing each
// attempt if that setting changes.
void TestTimedBulb::failedCloseIsRetried_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("completed");
    QTest::newRow("the second close works") << 1 << true;
    QTest::newRow("every close fails") << TimedBulbProgram::kCloseRetry.attempts << false;
}

void TestTimedBulb::failedCloseIsRetried() {
    QFETCH(int, failures);
    QFETCH(bool, completed);
    refuseCloses(true);
    TimedBulbProgram program(*m_clock);
    QSignalSpy ended(&program, &ShootingProgram::ended);
    QVERIFY(enter(program));
    QVERIFY(program.start());
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), State::Exposing, kWait);
    // No length is set here; one second is enough to bring the default exposure to its close.
    m_clock->advance(1000);
    // Runs once for each retry, one less than the attempts, because the first close is sent by the
    // exposure itself. With three attempts and all refused, the loop waits twice and 1033 is
    // logged three times.
    for (int attempt = 1; attempt < TimedBulbProgram::kCloseRetry.attempts; ++attempt) {
        // The refused close is answered: a retry waits on the clock, the
        // exposure still counts as running.
        QTRY_VERIFY_WITH_TIMEOUT(retryWaiting(), kWait);
        QCOMPARE(program.state(), State::Closing);
        QVERIFY(program.isBulbing());
        QVERIFY(ended.isEmpty());
        // The refusal is lifted before the clock moves, since moving it sends the retry. The other
        // way round the retry could still be refused.
        if (attempt == failures)
            refuseCloses(false);
        m_clock->advance(TimedBulbProgram::kCloseRetry.steadyDelayMs);
        if (attempt == failures)
            break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWait);
    const auto end = ended.first().first().value<ProgramEnd>();
    QVERIFY(!program.isBulbing());
    // One failure followed by a success makes two closes. If all fail, the count is the number of
    // attempts and no further close follows.
    QCOMPARE(bulbCodes().count(u"1033"_s), completed ? failures + 1 : failures);
    if (completed) {
        // A close that worked on a retry still ends the run as completed; the refused attempt
        // leaves no mark on the result.
        QCOMPARE(end.kind, ProgramEnd::Kind::Completed);
    } else {
        QCOMPARE(end.kind, ProgramEnd::Kind::Failed);
        QVERIFY2(end.reason.contains(u"the shutter may still be open"_s), qPrintable(end.reason));
        QVERIFY2(end.reason.contains(u"Camera busy"_s), qPrintable(end.reason));
        QCOMPARE(program.lastError()->code, 2002L);
    }
    refuseCloses(false);
    QVERIFY(leave(program));
    QCOMPARE(bulbCodes().last(), u"1031"_s);
}

// A second press and a stop request must have the same effect, both during the exposure and while
// the open is still unanswered.
void TestTimedBulb::endsEarly_data() {
    QTest::addColumn<bool>("byPress");
    QTest::addColumn<bool>("whileOpening");
    QTest::newRow("second press while exposing") << true << false;
    QTest::newRow("second press before the open reply") << true << true;
    QTest::newRow("stop while exposing") << false << false;
    QTest::newRow("stop before the open reply") << false << true;
}

void TestTimedBulb::endsEarly() {
    QFETCH(bool, byPress);
    QFETCH(bool, whileOpening);
    TimedBulbProgram program(*m_clock);
    QVERIFY(program.setLength(0, 30)); // 31 s
    QSignalSpy ended(&program, &ShootingProgram::ended);
    QVERIFY(enter(program));
    QVERIFY(program.start());
    if (!whileOpening) {
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), State::Exposing, kWait);
        m_clock->advance(12000);
    }
    // start() on a running exposure ends it and returns true, so the same button starts and stops.
    if (byPress)
        QVERIFY(program.start());
    else
        program.requestStop();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWait);
    const auto end = ended.first().first().value<ProgramEnd>();
    QCOMPARE(end.kind, ProgramEnd::Kind::Cancelled);
    // Done counts whole exposed seconds: 12000 ms gives 12. Before the open reply no time has been
    // counted, so it is 0, while planned stays 31 in both cases.
    QCOMPARE(end.done, whileOpening ? 0 : 12);
    QCOMPARE(end.planned, 31);
    QVERIFY(!program.isBulbing());
    // The scheduled close of the ended exposure sends nothing more.
    QVERIFY(advance(60000));
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s, u"1033"_s}));
    QCOMPARE(ended.size(), 1);
    QVERIFY(leave(program));
}

void TestTimedBulb::leaveClosesFirst_data() {
    QTest::addColumn<bool>("whileOpening");
    QTest::addColumn<bool>("closeFails");
    QTest::newRow("while exposing") << false << false;
    QTest::newRow("before the open reply") << true << false;
    QTest::newRow("while exposing, the close never confirmed") << false << true;
}

void TestTimedBulb::leaveClosesFirst() {
    QFETCH(bool, whileOpening);
    QFETCH(bool, closeFails);
    refuseCloses(closeFails);
    TimedBulbProgram program(*m_clock);
    QVERIFY(program.setLength(1, 0));
    QSignalSpy ended(&program, &ShootingProgram::ended);
    QVERIFY(enter(program));
    QVERIFY(program.start());
    if (!whileOpening)
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), State::Exposing, kWait);
    // Called in the middle of an exposure, or before the open is answered. The program has to end
    // the exposure first and then leave by itself, without a second call.
    program.leaveProgram();
    // Nothing leaves while the close is being retried.
    for (int i = 1; closeFails && i < TimedBulbProgram::kCloseRetry.attempts; ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(retryWaiting(), kWait);
        QVERIFY(!bulbCodes().contains(u"1031"_s));
        m_clock->advance(TimedBulbProgram::kCloseRetry.steadyDelayMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), State::Outside, kWait);
    QCOMPARE(ended.size(), 1);
    // Leaving during an exposure counts as cancelled, but a close that was never confirmed turns
    // the result into a failure, which is the more important news.
    QCOMPARE(ended.first().first().value<ProgramEnd>().kind,
             closeFails ? ProgramEnd::Kind::Failed : ProgramEnd::Kind::Cancelled);
    QStringList expected{u"1030"_s, u"1032"_s, u"1033"_s};
    // Adds the two retries to the first close, three in all. This list is written out, so it must
    // change together with the number of attempts; 1031 follows even when no close was confirmed.
    if (closeFails)
        expected << u"1033"_s << u"1033"_s;
    QCOMPARE(bulbCodes(), expected << u"1031"_s);
}

// Held by pointer so that the test can destroy the program in the middle of an exposure. The close
// still has to reach the box, and no 1031 follows because the program was never asked to leave.
void TestTimedBulb::destroyedWhileOpenCloses() {
    auto program = std::make_unique<TimedBulbProgram>(*m_clock);
    QVERIFY(enter(*program));
    QVERIFY(program->start());
    QTRY_COMPARE_WITH_TIMEOUT(program->state(), State::Exposing, kWait);
    program.reset();
    QVERIFY(drainLink());
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s, u"1033"_s}));
}

QTEST_GUILESS_MAIN(TestTimedBulb)
#include "tst_timedbulb.moc"
