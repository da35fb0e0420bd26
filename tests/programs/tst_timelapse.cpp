/*
 * Checks the time-lapse value rules with tables of inputs, and runs a TimeLapseProgram against a
 * simulated box. A run sends 1015 to start the job, 1017 to ask for progress and 1016 to cancel.
 * Time stands still unless a test moves it: one hand-moved clock releases the program's poll
 * waits, the other moves the job on the box. A typical test starts the program, waits for its
 * first progress, moves the box, lets the next poll through and compares state, texts and the
 * box's request log. One box serves the whole class and is reset before each test.
 */
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "link/commands/AddTimeLapseSocketClient.h"
#include "link/commands/DeleteTimeLapseSocketClient.h"
#include "programs/TimeLapseProgram.h"
#include "wire/WireFormat.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The box answers `code` with its error and does nothing.
void refuse(BoxSimulator* box, const QString& code, const QByteArray& message) {
    // The header carries the error code, the byte count of the message and a zero, so "card full"
    // goes out as 2002,9,0 followed by its nine bytes. The tests call clearRawReplies before they
    // want the normal answer back.
    box->setRawReply(
        code, WireFormat::encodeHeaderField("2002," + QByteArray::number(message.size()) + ",0") +
                  message);
}

} // namespace

// The time-lapse program's value rules, and its runs against the simulated
// box: the program's poll waits on a hand-moved clock, the box's job on the
// box's own hand-moved clock.
class TestTimeLapse : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the first test, and init before each test function
    // and again for each data row.
    void initTestCase();
    void init();

    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row.
    void parameterText_data();
    void parameterText();
    void invalidSettingsSendNothing_data();
    void invalidSettingsSendNothing();
    void clockText_data();
    void clockText();
    void progressReply_data();
    void progressReply();

    void runPollsEverySecondUntilTheJobEnds();
    void failedStartSaysSoAndReturnsToIdle();
    void cancelShowsCancellingUntilConfirmed();
    void cancelWhileStartingCancelsOnceTaken();
    void failedCancelIsReportedAndCanBeRetried();
    void failedPollsKeepFollowingTheJob();
    void boxRefusingToReportEndsTheFollow();
    void noSecondPollLoopAfterCancelOrRestart();
    void jobEndedOnTheBoxEarlyIsNotCompleted();
    void probeFindsARunningJob();

private:
    // Delay and interval are whole seconds; the program's own settings hold hours, minutes and
    // seconds.
    static TimeLapseProgram::Settings settings(qint64 frames, qint64 delay, qint64 interval);
    // Start requests are logged with their parameters after the code, as 1015:--wait-event=...,
    // while cancels and polls appear as the bare code.
    QStringList timeLapseRequests() const;
    // Counts list entries equal to 1017. A probe sends the same code, so it counts here too.
    int polls() const { return int(timeLapseRequests().count(u"1017"_s)); }
    // Moves the program's clock to its next wait and waits for the reply of
    // the poll that wait sends.
    bool nextPoll(ManualClock& clock, QSignalSpy& progress);
    // Waits for the program's first progress after its start.
    bool running(TimeLapseProgram& program, QSignalSpy& progress, int progressBefore);
    // Moves the job and nothing else. The program learns of it with its next poll, so call this
    // before nextPoll when the reply should show the new time.
    void advanceBox(qint64 ms) { m_box.box()->clock().advance(ms); }

    // Outlives the programs that the tests create, so a job can go on here after its program is
    // gone.
    SimulatedBox m_box;
};

void TestTimeLapse::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

// The box's clock is made manual again after the reset, so a job advances by advanceBox and not by
// real time. Clearing the autofocus default keeps the value set by one test out of the next; with
// it cleared the start request says --af=0.
void TestTimeLapse::init() {
    m_box.reset();
    m_box.box()->clock().setManual(true);
    ZUNODefaults::setAFMode(QVariant());
}

// split breaks a total into the three fields passed to it: an interval of 3723 becomes 1 hour, 2
// minutes and 3 seconds.
TimeLapseProgram::Settings TestTimeLapse::settings(qint64 frames, qint64 delay, qint64 interval) {
    TimeLapseProgram::Settings s;
    s.frames = frames;
    TimeLapseProgram::Settings::split(delay, s.delayHours, s.delayMinutes, s.delaySeconds);
    TimeLapseProgram::Settings::split(interval, s.intervalHours, s.intervalMinutes,
                                      s.intervalSeconds);
    return s;
}

QStringList TestTimeLapse::timeLapseRequests() const {
    return m_box.loggedRequestsWithCodes({u"1015"_s, u"1016"_s, u"1017"_s});
}

bool TestTimeLapse::nextPoll(ManualClock& clock, QSignalSpy& progress) {
    const int before = polls();
    const qsizetype seen = progress.size();
    // A negative due time means no wait is pending, so there is no poll to release. Tests
    // therefore wait for pendingWaits to reach 1 where the wait may not be set yet.
    if (clock.nextDueMs() < 0)
        return false;
    // Advances by exactly the time left, 1000 ms in the normal rhythm, so the clock stops at the
    // moment this wait falls due.
    clock.advance(clock.nextDueMs() - clock.nowMs());
    // Handled: new progress (or an end), or the wait before the next poll.
    return QTest::qWaitFor([&] {
        // The request count alone is too early a sign, because the box logs a poll before the
        // program has handled the reply. Asking for exactly one more poll also makes the wait fail
        // if two were sent.
        return polls() == before + 1 && (progress.size() > seen || clock.pendingWaits() > 0);
    });
}

// Takes the number of progress signals already seen, so that a restart with an old spy is not
// satisfied by signals from the earlier run.
bool TestTimeLapse::running(TimeLapseProgram& program, QSignalSpy& progress, int progressBefore) {
    return QTest::qWaitFor([&] {
        // State is checked before progress: the box has taken the job and the first poll has been
        // answered once all three conditions hold.
        return program.state() == TimeLapseProgram::State::Running && program.progress() &&
               progress.size() > progressBefore;
    });
}

void TestTimeLapse::parameterText_data() {
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<qint64>("afMode");
    QTest::addColumn<QString>("text");

    QTest::newRow("0:01:30, 0:00:10, 50 frames")
        << qint64(50) << qint64(90) << qint64(10) << qint64(0)
        << u"--wait-event=90 --frames=50 --interval=10 --af=0"_s;
    QTest::newRow("100 every 5 s after 10 s, autofocus")
        << qint64(100) << qint64(10) << qint64(5) << qint64(1)
        << u"--wait-event=10 --frames=100 --interval=5 --af=1"_s;
    // The parts are summed into seconds: 23:59:59 gives 86399, and 1:02:03 gives 3600 + 120 + 3 =
    // 3723.
    QTest::newRow("hours add up") << qint64(1000) << qint64(23 * 3600 + 59 * 60 + 59)
                                  << qint64(3600 + 2 * 60 + 3) << qint64(0)
                                  << u"--wait-event=86399 --frames=1000 --interval=3723 --af=0"_s;
    // The upper limit itself is valid; the invalid table below tries one frame more. A delay of
    // zero is allowed, an interval of zero is not.
    QTest::newRow("the most frames the box takes")
        << TimeLapseRules::kMaxFrames << qint64(0) << qint64(1) << qint64(0)
        << u"--wait-event=0 --frames=100000 --interval=1 --af=0"_s;
}

void TestTimeLapse::parameterText() {
    QFETCH(qint64, frames);
    QFETCH(qint64, delay);
    QFETCH(qint64, interval);
    QFETCH(qint64, afMode);
    QFETCH(QString, text);
    QCOMPARE(TimeLapseRules::parameterText(settings(frames, delay, interval), afMode), text);
    // validate returns nothing for good settings, so each row here is also a check that the rules
    // accept it.
    QVERIFY(!TimeLapseRules::validate(settings(frames, delay, interval)));
}

void TestTimeLapse::invalidSettingsSendNothing_data() {
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<qint64>("interval");

    QTest::newRow("zero interval") << qint64(50) << qint64(0) << qint64(0);
    // A delay does not make up for a missing interval.
    QTest::newRow("zero interval after a delay") << qint64(50) << qint64(3600) << qint64(0);
    QTest::newRow("no frames") << qint64(0) << qint64(0) << qint64(10);
    QTest::newRow("negative frames") << qint64(-3) << qint64(0) << qint64(10);
    QTest::newRow("more frames than the box takes")
        << TimeLapseRules::kMaxFrames + 1 << qint64(0) << qint64(10);
}

void TestTimeLapse::invalidSettingsSendNothing() {
    QFETCH(qint64, frames);
    QFETCH(qint64, delay);
    QFETCH(qint64, interval);
    ManualClock clock;
    TimeLapseProgram program(clock);
    QSignalSpy runningChanged(&program, &TimeLapseProgram::runningChanged);
    // start returns a refusal when the settings are invalid and nothing when the run is accepted.
    // That is why the other tests assert !program.start(...).
    const auto refusal = program.start(settings(frames, delay, interval));
    QVERIFY(refusal);
    QCOMPARE(refusal->key, u"TimeLapse Error Message"_s);
    // A refusal happens before any state change, so the program stays idle and no listener sees it
    // running for a moment.
    QCOMPARE(program.state(), TimeLapseProgram::State::Idle);
    QVERIFY(runningChanged.isEmpty());
    // A probe afterwards proves the link idle: it is the only request.
    QSignalSpy probed(&program, &TimeLapseProgram::probeFinished);
    program.probe();
    QVERIFY(probed.wait());
    // A 1015 sent by the refused start would stand in this log ahead of the probe's 1017.
    QCOMPARE(timeLapseRequests(), QStringList{u"1017"_s});
}

void TestTimeLapse::clockText_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << u"00:00:00"_s;
    QTest::newRow("75 s") << qint64(75) << u"00:01:15"_s;
    QTest::newRow("last second of a day") << qint64(86399) << u"23:59:59"_s;
    QTest::newRow("one day") << qint64(86400) << u"1d 00:00:00"_s;
    // 93784 is 86400 for the day plus 7384, which is 2 hours, 3 minutes and 4 seconds. The day
    // part appears from 86400 on.
    QTest::newRow("1d 02:03:04") << qint64(93784) << u"1d 02:03:04"_s;
    QTest::newRow("three days") << qint64(3 * 86400 + 5) << u"3d 00:00:05"_s;
    // A negative time is shown as zero instead of with a minus sign.
    QTest::newRow("negative") << qint64(-5) << u"00:00:00"_s;
}

void TestTimeLapse::clockText() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(TimeLapseRules::clockText(seconds), text);
}

void TestTimeLapse::progressReply_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("running");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("shot");

    // The reply holds the seconds to the next frame, then frames done and planned. The text names
    // the frame being waited for, one more than those done: 3 done of 50 reads Shot 4/50.
    QTest::newRow("75,3/50") << u"75,3/50"_s << true << qint64(75) << u"Shot 4/50"_s;
    QTest::newRow("first frame") << u"0,0/1"_s << true << qint64(0) << u"Shot 1/1"_s;
    // Without a planned count the shot text leaves out the total.
    QTest::newRow("no slash") << u"12,7"_s << true << qint64(12) << u"Shot 8"_s;
    QTest::newRow("more fields") << u"5,2/50,x"_s << true << qint64(5) << u"Shot 3/50"_s;
    QTest::newRow("line end") << u"9,1/20\r\n"_s << true << qint64(9) << u"Shot 2/20"_s;
    // A reply without a comma means that no job runs, and so does an empty one.
    QTest::newRow("no comma") << u"idle"_s << false << qint64(0) << QString();
    QTest::newRow("empty") << QString() << false << qint64(0) << QString();
}

void TestTimeLapse::progressReply() {
    QFETCH(QString, reply);
    QFETCH(bool, running);
    QFETCH(qint64, seconds);
    QFETCH(QString, shot);
    const auto progress = TimeLapseRules::parseProgress(reply);
    QCOMPARE(bool(progress), running);
    // Rows without a job have nothing further to compare, and the optional must not be
    // dereferenced.
    if (!progress)
        return;
    QCOMPARE(progress->secondsToNext, seconds);
    QCOMPARE(TimeLapseRules::shotText(*progress), shot);
}

void TestTimeLapse::runPollsEverySecondUntilTheJobEnds() {
    ZUNODefaults::setAFMode(1);
    ManualClock clock;
    TimeLapseProgram program(clock);
    QSignalSpy progress(&program, &TimeLapseProgram::progressChanged);
    QSignalSpy ended(&program, &TimeLapseProgram::ended);
    QSignalSpy states(&program, &TimeLapseProgram::stateChanged);

    QVERIFY(!program.start(settings(2, 2, 3)));
    // The start request is still unanswered here, since its reply needs the event loop, yet the
    // program already counts as running.
    QCOMPARE(program.state(), TimeLapseProgram::State::Starting);
    QVERIFY(program.isRunning());
    QVERIFY(running(program, progress, 0));
    QCOMPARE(program.clockLabelText(), u"00:00:02"_s);
    QCOMPARE(program.shotLabelText(), u"Shot 1/2"_s);
    // Next frame in 2 s, then one more interval.
    QCOMPARE(program.remainingSeconds(), std::optional<qint64>(5));
    QVERIFY(program.progressText().startsWith(u"Shot 1/2 · next in 00:00:02 · ends "_s));
    // The next poll waits a second after the reply.
    QTRY_COMPARE(clock.pendingWaits(), 1);
    QCOMPARE(clock.nextDueMs(), clock.nowMs() + 1000);
    QCOMPARE(polls(), 1);

    // The box moves first so that the poll finds the first frame taken. The two clocks are
    // independent: the box goes on by 2 seconds while the program's clock moves by just its
    // 1-second wait.
    advanceBox(2000);
    QVERIFY(nextPoll(clock, progress));
    QCOMPARE(program.shotLabelText(), u"Shot 2/2"_s);
    QCOMPARE(program.clockLabelText(), u"00:00:03"_s);
    QCOMPARE(program.remainingSeconds(), std::optional<qint64>(3));

    // The second and last frame falls here, so this poll finds the job over. With both planned
    // frames accounted for, the end counts as completed.
    advanceBox(3000);
    QVERIFY(nextPoll(clock, progress));
    QTRY_COMPARE(ended.size(), 1);
    const auto end = ended.at(0).at(0).value<ProgramEnd>();
    QCOMPARE(end.kind, ProgramEnd::Kind::Completed);
    QCOMPARE(end.done, 2);
    QCOMPARE(end.planned, 2);
    QCOMPARE(program.state(), TimeLapseProgram::State::Idle);
    QVERIFY(program.shotLabelText().isEmpty());
    QCOMPARE(clock.pendingWaits(), 0);
    // One poll follows the accepted start and two come from nextPoll. A job that ends by itself is
    // not cancelled, so no 1016 appears.
    QCOMPARE(timeLapseRequests(),
             (QStringList{u"1015:--wait-event=2 --frames=2 --interval=3 --af=1"_s, u"1017"_s,
                          u"1017"_s, u"1017"_s}));
    QCOMPARE(states.size(), 3); // Starting, Running, Idle
}

void TestTimeLapse::failedStartSaysSoAndReturnsToIdle() {
    refuse(m_box.box(), u"1015"_s, "card full");
    ManualClock clock;
    TimeLapseProgram program(clock);
    QSignalSpy ended(&program, &TimeLapseProgram::ended);
    QSignalSpy runningChanged(&program, &TimeLapseProgram::runningChanged);
    // The settings are valid, so start accepts them; the box's refusal comes later through ended.
    QVERIFY(!program.start(settings(5, 0, 2)));
    QVERIFY(ended.wait());
    const auto end = ended.at(0).at(0).value<ProgramEnd>();
    QCOMPARE(end.kind, ProgramEnd::Kind::Failed);
    QVERIFY2(end.reason.contains(u"card full"_s), qPrintable(end.reason));
    QCOMPARE(program.state(), TimeLapseProgram::State::Idle);
    QCOMPARE(program.lastError()->code, 2002L);
    // Once when the start was sent and once when it failed.
    QCOMPARE(runningChanged.size(), 2);
    QCOMPARE(clock.pendingWaits(), 0);
    // No 1017 follows: polling begins after the box has taken the job.
    QCOMPARE(timeLapseRequests(),
             QStringList{u"1015:--wait-event=0 --frames=5 --interval=2 --af=0"_s});

    // Idle again: the next start goes through.
    m_box.box()->clearRawReplies();
    QSignalSpy progress(&program, &TimeLapseProgram::progressChanged);
    QVERIFY(!program.start(settings(5, 0, 2)));
    QVERIFY(running(program, progress, 0));
    // Still the one end from the failed start; the second run goes on.
    QCOMPARE(ended.size(), 1);
}

void TestTimeLapse::cancelShowsCancellingUntilConfirmed() {
    ManualClock clock;
    TimeLapseProgram program(clock);
    QSignalSpy progress(&program, &TimeLapseProgram::progressChanged);
    QSignalSpy ended(&program, &TimeLapseProgram::ended);
    QVERIFY(!program.start(settings(50, 90, 10)));
    QVERIFY(running(program, progress, 0));
    // The first frame is due at 90 s and the second at 100 s, so at 95 s one is done and the
    // program waits for shot 2.
    advanceBox(95000);
    QVERIFY(nextPoll(clock, progress));
    QCOMPARE(program.shotLabelText(), u"Shot 2/50"_s);

    program.requestStop();
    QCOMPARE(program.state(), TimeLapseProgram::State::Cancelling);
    QVERIFY(program.isRunning());
    QCOMPARE(program.progressText(), u"Cancelling…"_s);
    // The end waits for the box's reply to 1016, which cannot be handled before the event loop
    // runs in the next line.
    QVERIFY(ended.isEmpty());
    QVERIFY(ended.wait());
    const auto end = ended.at(0).at(0).value<ProgramEnd>();
    QCOMPARE(end.kind, ProgramEnd::Kind::Cancelled);
    QCOMPARE(end.done, 1);
    QCOMPARE(end.planned, 50);
    QCOMPARE(program.state(), TimeLapseProgram::State::Idle);
    QCOMPARE(timeLapseRequests().constLast(), u"1016"_s);

    // The wait left from before the cancel sends nothing.
    const int pollsBefore = polls();
    clock.advance(10000);
    QVERIFY(drainLink()); // a poll sent by that wait has reached the box by now
    QCOMPARE(polls(), pollsBefore);
    QCOMPARE(ended.size(), 1);
}

void TestTimeLapse::cancelWhileStartingCancelsOnceTaken() {
    ManualClock clock;
    TimeLapseProgram program(clock);
    QSignalSpy ended(&program, &TimeLapseProgram::ended);
    QVERIFY(!program.start(settings(10, 0, 5)));
    // The 1015 is still unanswered at this point. The cancel is held until the box has taken the
    // job, which the log below shows as 1015 followed by 1016 with no poll between them.
    program.cancel();
    QCOMPARE(program.state(), TimeLapseProgram::State::Cancelling);
    QVERIFY(ended.wait());
    QCOMPARE(ended.at(0).at(0).value<ProgramEnd>().kind, ProgramEnd::Kind::Cancelled);
    QCOMPARE(timeLapseRequests(),
             (QStringList{u"1015:--wait-event=0 --frames=10 --interval=5 --af=0"_s, u"1016"_s}));
}

void TestTimeLapse::failedCancelIsReportedAndCanBeRetried() {
    ManualClock clock;
    TimeLapseProgram program(clock);
    QSignalSpy progress(&program, &TimeLapseProgram::progressChanged);
    QSignalSpy ended(&program, &TimeLapseProgram::ended);
    QSignalSpy cancelFailed(&program, &ShootingProgram::stopFailed);
    QVERIFY(!program.start(settings(10, 30, 5)));
    QVERIFY(running(program, progress, 0));

    refuse(m_box.box(), u"1016"_s, "camera busy");
    const int pollsBefore = polls();
    program.cancel();
    QCOMPARE(program.state(), TimeLapseProgram::State::Cancelling);
    QVERIFY(cancelFailed.wait());
    QVERIFY2(cancelFailed.at(0).at(0).toString().contains(u"camera busy"_s),
             qPrintable(cancelFailed.at(0).at(0).toString()));
    // The job is still running on the box after a refused cancel, so the program goes back to
    // Running and reports no end.
    QCOMPARE(program.state(), TimeLapseProgram::State::Running);
    QVERIFY(ended.isEmpty());
    m_box.box()->clearRawReplies();
    // Following the job again at once.
    QTRY_COMPARE(polls(), pollsBefore + 1);

    program.cancel();
    QVERIFY(ended.wait());
    QCOMPARE(ended.at(0).at(0).value<ProgramEnd>().kind, ProgramEnd::Kind::Cancelled);
    QCOMPARE(timeLapseRequests().count(u"1016"_s), 2);
}

void TestTimeLapse::failedPollsKeepFollowingTheJob() {
    ManualClock clock;
    TimeLapseProgram program(clock);
    QSignalSpy progress(&program, &TimeLapseProgram::progressChanged);
    QSignalSpy ended(&program, &TimeLapseProgram::ended);
    QSignalSpy lost(&program, &TimeLapseProgram::lostContactChanged);
    QVERIFY(!program.start(settings(20, 60, 10)));
    QVERIFY(running(program, progress, 0));
    // The wait is set after the reply has been handled; nextPoll returns false if it is called
    // before that.
    QTRY_COMPARE(clock.pendingWaits(), 1);

    // The link fails (the box closes before it answers), the job runs on.
    QVERIFY(m_box.box()->addFault(u"1017=close-header:0"_s, false));
    // The first two failures in a row change nothing visible and keep the 1-second rhythm; the
    // third reports lost contact.
    for (int failed = 1; failed <= 2; ++failed) {
        QVERIFY(nextPoll(clock, progress));
        QTRY_COMPARE(clock.pendingWaits(), 1);
        QVERIFY(!program.lostContact());
        QCOMPARE(clock.nextDueMs() - clock.nowMs(), 1000);
    }
    QVERIFY(nextPoll(clock, progress));
    QTRY_VERIFY(program.lostContact());
    // The signal fires when contact is lost and once more when it returns, not for each failed
    // poll.
    QCOMPARE(lost.size(), 1);
    QCOMPARE(program.state(), TimeLapseProgram::State::Running);
    QVERIFY2(program.progressText().startsWith(u"Lost contact with the box · Shot 1/20"_s),
             qPrintable(program.progressText()));
    // Then a gentle back-off.
    QTRY_COMPARE(clock.pendingWaits(), 1);
    QCOMPARE(clock.nextDueMs() - clock.nowMs(), 2000);
    QVERIFY(nextPoll(clock, progress));
    QTRY_COMPARE(clock.pendingWaits(), 1);
    QCOMPARE(clock.nextDueMs() - clock.nowMs(), 4000);

    // The box answers again: contact back, the job followed on.
    m_box.box()->clearFaults();
    // The job's 60-second delay runs out while contact is lost, so the first good reply already
    // reports one frame done.
    advanceBox(60000);
    QVERIFY(nextPoll(clock, progress));
    QTRY_VERIFY(!program.lostContact());
    QCOMPARE(lost.size(), 2);
    QCOMPARE(program.shotLabelText(), u"Shot 2/20"_s);
    QTRY_COMPARE(clock.pendingWaits(), 1);
    QCOMPARE(clock.nextDueMs() - clock.nowMs(), 1000);
    QVERIFY(ended.isEmpty());
    QVERIFY(!timeLapseRequests().contains(u"1016"_s));

    // The argument is the number of failures in a row. Up to 2 give 1000 ms, then the wait
    // doubles: 2000 after 3, 4000 after 4, and 8000 from 5 on, where it stays.
    QCOMPARE(TimeLapseProgram::pollWaitAfter(0), 1000);
    QCOMPARE(TimeLapseProgram::pollWaitAfter(2), 1000);
    QCOMPARE(TimeLapseProgram::pollWaitAfter(5), 8000);
    QCOMPARE(TimeLapseProgram::pollWaitAfter(50), 8000);
}

void TestTimeLapse::boxRefusingToReportEndsTheFollow() {
    ManualClock clock;
    TimeLapseProgram program(clock);
    QSignalSpy progress(&program, &TimeLapseProgram::progressChanged);
    QSignalSpy ended(&program, &TimeLapseProgram::ended);
    QVERIFY(!program.start(settings(20, 60, 10)));
    QVERIFY(running(program, progress, 0));
    QTRY_COMPARE(clock.pendingWaits(), 1);

    // One error reply may be a hiccup; three in a row mean there is no job
    // to follow, whereas link failures never end it (above).
    QVERIFY(m_box.box()->addFault(u"1017=error:no job"_s, false));
    for (int refused = 1; refused <= 2; ++refused) {
        QVERIFY(nextPoll(clock, progress));
        QTRY_COMPARE(clock.pendingWaits(), 1);
        QCOMPARE(program.state(), TimeLapseProgram::State::Running);
        // A refusal is still an answer, so it does not count as lost contact.
        QVERIFY(!program.lostContact());
    }
    // The third refusal ends the run and leaves no new wait, so this step watches for ended
    // instead of using nextPoll.
    clock.advance(clock.nextDueMs() - clock.nowMs());
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY(!program.isRunning());
    QCOMPARE(clock.pendingWaits(), 0);
    QVERIFY(!timeLapseRequests().contains(u"1016"_s));
}

void TestTimeLapse::noSecondPollLoopAfterCancelOrRestart() {
    ManualClock clock;
    TimeLapseProgram program(clock);
    QSignalSpy progress(&program, &TimeLapseProgram::progressChanged);
    QSignalSpy ended(&program, &TimeLapseProgram::ended);
    QSignalSpy cancelFailed(&program, &ShootingProgram::stopFailed);

    // A cancel the box refuses resumes polling; a poll wait of before stays behind.
    QVERIFY(!program.start(settings(30, 100, 10)));
    QVERIFY(running(program, progress, 0));
    refuse(m_box.box(), u"1016"_s, "busy");
    program.cancel();
    QVERIFY(cancelFailed.wait());
    m_box.box()->clearRawReplies();
    // One poll from the start and one sent at once after the refused cancel. The wait set before
    // that cancel may still be pending on the clock.
    QTRY_COMPARE(polls(), 2);
    // Cancelled for good, then started again at once.
    program.cancel();
    QVERIFY(ended.wait());
    // The spy still holds the first run's signals, so running must look for one beyond this count.
    const int seen = int(progress.size());
    QVERIFY(!program.start(settings(30, 100, 10)));
    QVERIFY(running(program, progress, seen));

    const int base = polls();
    // Each second must bring exactly one poll. A loop left over from before the cancel or the
    // restart would send its own and push the count past base + i.
    for (int i = 1; i <= 5; ++i) {
        const qsizetype before = progress.size();
        clock.advance(1000);
        QTRY_VERIFY(progress.size() > before);
        QTRY_COMPARE(polls(), base + i);
    }
    // An extra poll could still be on its way when the loop ends; draining the link lets it reach
    // the log before the last count.
    QVERIFY(drainLink());
    QCOMPARE(polls(), base + 5);
    QCOMPARE(ended.size(), 1);
}

void TestTimeLapse::jobEndedOnTheBoxEarlyIsNotCompleted() {
    ManualClock clock;
    TimeLapseProgram program(clock);
    QSignalSpy progress(&program, &TimeLapseProgram::progressChanged);
    QSignalSpy ended(&program, &TimeLapseProgram::ended);
    // With no delay the first frame is taken at once, so one of ten is done when the job is cut
    // short.
    QVERIFY(!program.start(settings(10, 0, 60)));
    QVERIFY(running(program, progress, 0));
    // Someone else cancels the job on the box.
    bool deleted = false;
    // Goes to the box past the program, which therefore still believes its job is running until
    // the next poll.
    DeleteTimeLapseSocketClient::sharedClient().deleteTimeLapse(
        [&deleted](std::optional<QString>, OptionalError) { deleted = true; });
    // The callback writes to a local by reference, so the test waits for it before going on.
    QTRY_VERIFY(deleted);
    QVERIFY(nextPoll(clock, progress));
    QTRY_COMPARE(ended.size(), 1);
    const auto end = ended.at(0).at(0).value<ProgramEnd>();
    // The job is gone with nine frames outstanding, so the end is reported as cancelled, with a
    // reason that tells it from a cancel made in the program.
    QCOMPARE(end.kind, ProgramEnd::Kind::Cancelled);
    QCOMPARE(end.done, 1);
    QVERIFY2(end.reason.contains(u"ended on the box"_s), qPrintable(end.reason));
}

void TestTimeLapse::probeFindsARunningJob() {
    ManualClock clock;
    {
        // Nothing runs: the probe says so and the program stays idle.
        TimeLapseProgram idle(clock);
        QSignalSpy probed(&idle, &TimeLapseProgram::probeFinished);
        QSignalSpy runningChanged(&idle, &TimeLapseProgram::runningChanged);
        idle.probe();
        QVERIFY(probed.wait());
        QCOMPARE(probed.at(0).at(0).toBool(), false);
        QCOMPARE(idle.state(), TimeLapseProgram::State::Idle);
        QVERIFY(runningChanged.isEmpty());
    }
    {
        // An earlier program sent the job, then went away.
        TimeLapseProgram earlier(clock);
        QSignalSpy progress(&earlier, &TimeLapseProgram::progressChanged);
        QVERIFY(!earlier.start(settings(50, 90, 10)));
        // Leaving the block destroys the program without a cancel, and the job goes on in the box.
        QVERIFY(running(earlier, progress, 0));
    }
    advanceBox(95000);
    TimeLapseProgram later(clock);
    QSignalSpy probed(&later, &TimeLapseProgram::probeFinished);
    QSignalSpy progress(&later, &TimeLapseProgram::progressChanged);
    later.probe();
    QVERIFY(probed.wait());
    QCOMPARE(probed.at(0).at(0).toBool(), true);
    QCOMPARE(later.state(), TimeLapseProgram::State::Running);
    QCOMPARE(later.shotLabelText(), u"Shot 2/50"_s);
    // 95 s into a job with a 90 s delay and a 10 s interval, the second frame is 5 s away.
    QCOMPARE(later.clockLabelText(), u"00:00:05"_s);
    // The interval is remembered from the job sent to this box.
    QCOMPARE(later.intervalSeconds(), std::optional<qint64>(10));
    // One frame of 50 is done. The next comes in 5 s and 48 more follow at 10 s each, 485 s in
    // all.
    QCOMPARE(later.remainingSeconds(), std::optional<qint64>(5 + 48 * 10));
    QVERIFY(later.endTime());
    // It follows the job on, a second after the reply.
    QTRY_COMPARE(clock.pendingWaits(), 1);
    QCOMPARE(clock.nextDueMs() - clock.nowMs(), 1000);
    QVERIFY(nextPoll(clock, progress));

    // A job this computer did not send: its end is unknown.
    later.cancel();
    // The box has to be free of the first job before another is added.
    QTRY_COMPARE(later.state(), TimeLapseProgram::State::Idle);
    bool added = false;
    // Sent through the client directly, so no program has recorded the interval for this job.
    AddTimeLapseSocketClient::sharedClient().addTimeLapse(
        1015, u"--wait-event=0 --frames=7 --interval=4 --af=0"_s,
        [&added](std::optional<QString>, OptionalError error) { added = !error; });
    QTRY_VERIFY(added);
    TimeLapseProgram stranger(clock);
    QSignalSpy strangerProbed(&stranger, &TimeLapseProgram::probeFinished);
    stranger.probe();
    QVERIFY(strangerProbed.wait());
    QCOMPARE(stranger.state(), TimeLapseProgram::State::Running);
    // The progress reply carries no interval. Without one the time after the next frame cannot be
    // worked out, so the program follows the job but gives no end time.
    QVERIFY(!stranger.intervalSeconds());
    QVERIFY(!stranger.endTime());
    QVERIFY2(stranger.progressText().endsWith(u"end time unknown"_s),
             qPrintable(stranger.progressText()));
}

// Runs the tests under a QCoreApplication, with the event loop that the replies need but no
// display. The moc output is included below because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestTimeLapse)
#include "tst_timelapse.moc"
