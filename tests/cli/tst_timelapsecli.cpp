/*
 * Checks timelapse add, status and cancel by three things: the exit code, the printed text or
 * JSON, and the requests the box logged. One simulated box and one CLI environment serve nearly
 * the whole class. Before each test the box is reset and its clock stopped, so a job moves on only
 * when a test advances the clock. Tests that follow a job with --wait until frames are taken let
 * the clock run, because the child process polls while the job goes on. The last test has a box of
 * its own, which it stops in the middle of a job.
 */
#include "CliProcess.h"
#include "TestEnvironment.h"
#include "sim/BoxSimulatorHost.h"
#include "wire/WireFormat.h"

#include <QJsonValue>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// zuno-cli's timelapse against a simulated box, each run a separate process:
// the job lives on the box, so a later run sees what an earlier one started.
class TestTimeLapseCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void addThenStatusAndCancelFromLaterRuns();
    void statusOfAJobThisComputerDidNotSend();
    void cancelWithoutAReadableJobStillSendsTheCancel();
    void refusedCancelIsAnError();
    void invalidJobSendsNothing_data();
    void invalidJobSendsNothing();
    void failedStartIsTheBoxError();
    void waitFollowsTheJobToItsEnd();
    void interruptCancelsTheFollowedJob();
    void refusedStatusLeavesTheEndUnknown();
    void vanishedBoxIsGivenUp();

private:
    CliProcess::Run run(const QStringList& args) const {
        return m_cli.runJsonAgainst(m_box.port(), args);
    }
    // Picks out the requests whose text begins with 101: 1015 starts a job, 1016 cancels it and
    // 1017 reads its status. Other codes with that prefix match too, so comparing the whole list
    // also shows that none of them was sent.
    QStringList timeLapseRequests() const;

    SimulatedBox m_box;
    // Shared by all runs of the class, so preferences written by one run are there for the next.
    // The status test depends on this for the remembered interval.
    CliProcess m_cli;
};

// A failure here makes QtTest skip the test functions, so none of them has to check that the box
// is up.
void TestTimeLapseCli::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestTimeLapseCli::init() {
    m_box.reset();
    // Set before every test, because some tests switch the clock back to real time.
    m_box.box()->clock().setManual(true);
}

QStringList TestTimeLapseCli::timeLapseRequests() const {
    return m_box.loggedRequestsStartingWith(u"101"_s);
}

void TestTimeLapseCli::addThenStatusAndCancelFromLaterRuns() {
    const CliProcess::Run added = run({u"timelapse"_s, u"add"_s, u"--delay"_s, u"90"_s,
                                       u"--frames"_s, u"50"_s, u"--interval"_s, u"10"_s});
    QCOMPARE(added.exitCode, 0);
    // The end is the delay plus the gaps between frames: 50 frames have 49 gaps of 10 s, so 90 +
    // 490 = 580 s.
    QCOMPARE(added.json(), (QJsonObject{{u"started"_s, true},
                                        {u"frames"_s, 50},
                                        {u"delay"_s, 90},
                                        {u"interval"_s, 10},
                                        {u"endsIn"_s, 90 + 49 * 10}}));
    // The start must be the first 101x request, so add does not read the status beforehand.
    // value(0) gives an empty string when nothing was logged, which fails the comparison instead
    // of asserting.
    QCOMPARE(timeLapseRequests().value(0),
             u"1015:--wait-event=90 --frames=50 --interval=10 --af=0"_s);

    // The first frame falls at 90 s and the second at 100 s. At 95 s one frame is taken, the next
    // is 5 s away and is shot 2 of 50. From there 48 gaps remain, so the end is 5 + 480 = 485 s
    // off, which agrees with 580 - 95.
    m_box.box()->clock().advance(95000);
    const CliProcess::Run status = run({u"timelapse"_s, u"status"_s});
    QCOMPARE(status.exitCode, 0);
    const QJsonObject json = status.json();
    QCOMPARE(json.value(u"running"_s).toBool(), true);
    QCOMPARE(json.value(u"seconds"_s).toInt(), 5);
    QCOMPARE(json.value(u"taken"_s).toInt(), 1);
    QCOMPARE(json.value(u"total"_s).toString(), u"50"_s);
    QCOMPARE(json.value(u"shot"_s).toString(), u"Shot 2/50"_s);
    // The interval is remembered from the job this computer sent.
    QCOMPARE(json.value(u"endsIn"_s).toInt(), 5 + 48 * 10);
    QVERIFY(json.value(u"ends"_s).isString());

    const CliProcess::Run text =
        m_cli.run({u"--box"_s, m_box.address(), u"timelapse"_s, u"status"_s});
    QCOMPARE(text.exitCode, 0);
    // Plain output gives the same values in a fixed order. The comparison stops after "ends: "
    // because the test does not predict the time that follows.
    QVERIFY2(text.out.startsWith("running: true\nseconds: 5\ntaken: 1\ntotal: 50\nshot: Shot 2/50\n"
                                 "ends: "),
             text.out.constData());

    // The clock has not moved since the status, so one frame is still the right count for the
    // cancelled job.
    const CliProcess::Run cancelled = run({u"timelapse"_s, u"cancel"_s});
    QCOMPARE(cancelled.exitCode, 0);
    QCOMPARE(cancelled.json(), (QJsonObject{{u"cancelled"_s, true}, {u"taken"_s, 1}}));
    QCOMPARE(timeLapseRequests().constLast(), u"1016"_s);

    const CliProcess::Run after = run({u"timelapse"_s, u"status"_s});
    QCOMPARE(after.exitCode, 0);
    QCOMPARE(after.json(), (QJsonObject{{u"running"_s, false}}));
}

void TestTimeLapseCli::statusOfAJobThisComputerDidNotSend() {
    CliProcess elsewhere; // another computer: its own preferences
    QCOMPARE(elsewhere
                 .runJsonAgainst(m_box.port(), {u"timelapse"_s, u"add"_s, u"--delay"_s, u"0"_s,
                                                u"--frames"_s, u"7"_s, u"--interval"_s, u"4"_s})
                 .exitCode,
             0);
    // When the class runs in order, m_cli has already sent a job with a 10 s interval. The null
    // end times below show that this interval is not applied to a job sent from elsewhere.
    const CliProcess::Run status = run({u"timelapse"_s, u"status"_s});
    QCOMPARE(status.exitCode, 0);
    const QJsonObject json = status.json();
    QCOMPARE(json.value(u"running"_s).toBool(), true);
    // With no delay the first frame is taken at once, so the box is already waiting for shot 2
    // although the clock never advanced.
    QCOMPARE(json.value(u"shot"_s).toString(), u"Shot 2/7"_s);
    QVERIFY(json.value(u"endsIn"_s).isNull());
    QVERIFY(json.value(u"ends"_s).isNull());
}

void TestTimeLapseCli::cancelWithoutAReadableJobStillSendsTheCancel() {
    const CliProcess::Run cancelled = run({u"timelapse"_s, u"cancel"_s});
    QCOMPARE(cancelled.exitCode, 0);
    // Having nothing to cancel is no error: the exit code stays 0 and the JSON tells the
    // difference.
    QCOMPARE(cancelled.json(), (QJsonObject{{u"cancelled"_s, false}, {u"running"_s, false}}));
    // The order matters: cancel reads the status first, then sends 1016 even though no job was
    // reported.
    QCOMPARE(timeLapseRequests(), (QStringList{u"1017"_s, u"1016"_s}));

    // A job the box reports in a form not read here is cancelled all the same.
    QCOMPARE(run({u"timelapse"_s, u"add"_s, u"--delay"_s, u"60"_s, u"--frames"_s, u"3"_s,
                  u"--interval"_s, u"5"_s})
                 .exitCode,
             0);
    m_box.box()->setRawReply(u"1017"_s, WireFormat::encodeHeaderField("2001,7,0") + "running");
    QCOMPARE(run({u"timelapse"_s, u"cancel"_s}).exitCode, 0);
    // The canned reply has to go before the next status, which would otherwise read it instead of
    // the real state of the job.
    m_box.box()->clearRawReplies();
    QCOMPARE(run({u"timelapse"_s, u"status"_s}).json().value(u"running"_s).toBool(), false);
}

void TestTimeLapseCli::refusedCancelIsAnError() {
    QCOMPARE(run({u"timelapse"_s, u"add"_s, u"--delay"_s, u"60"_s, u"--frames"_s, u"3"_s,
                  u"--interval"_s, u"5"_s})
                 .exitCode,
             0);
    m_box.refuse(u"1016"_s, "camera busy");
    const CliProcess::Run cancelled =
        m_cli.run({u"--box"_s, m_box.address(), u"timelapse"_s, u"cancel"_s});
    // A refusal by the box exits with 4 and puts its message on stderr. Stdout stays empty, so a
    // script cannot mistake the refusal for a result.
    QCOMPARE(cancelled.exitCode, 4);
    QVERIFY2(cancelled.err.startsWith("error 2002: camera busy"), cancelled.err.constData());
    QVERIFY(cancelled.out.isEmpty());
    // Still running on the box.
    QCOMPARE(run({u"timelapse"_s, u"status"_s}).json().value(u"running"_s).toBool(), true);
}

// The rows expect two kinds of refusal. Zero frames or a zero interval are readable numbers that
// make no job and exit with 1; a repeated option or a negative delay exits with 2.
void TestTimeLapseCli::invalidJobSendsNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("zero interval")
        << QStringList{u"--frames"_s, u"5"_s, u"--delay"_s, u"10"_s, u"--interval"_s, u"0"_s} << 1;
    QTest::newRow("no frames") << QStringList{u"--frames"_s, u"0"_s,          u"--delay"_s,
                                              u"0"_s,        u"--interval"_s, u"3"_s}
                               << 1;
    QTest::newRow("option twice") << QStringList{u"--frames"_s, u"5"_s,          u"--frames"_s,
                                                 u"5"_s,        u"--interval"_s, u"3"_s}
                                  << 2;
    QTest::newRow("negative delay")
        << QStringList{u"--frames"_s, u"5"_s, u"--delay"_s, u"-1"_s, u"--interval"_s, u"3"_s} << 2;
}

void TestTimeLapseCli::invalidJobSendsNothing() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const CliProcess::Run added = run(QStringList{u"timelapse"_s, u"add"_s} + arguments);
    QCOMPARE(added.exitCode, exitCode);
    QVERIFY(!added.err.isEmpty());
    // An empty list means the job was refused before any 101x request, so not even a status read
    // went out.
    QCOMPARE(timeLapseRequests(), QStringList());
}

void TestTimeLapseCli::failedStartIsTheBoxError() {
    m_box.refuse(u"1015"_s, "card full");
    const CliProcess::Run added =
        m_cli.run({u"--box"_s, m_box.address(), u"timelapse"_s, u"add"_s, u"--delay"_s, u"0"_s,
                   u"--frames"_s, u"3"_s, u"--interval"_s, u"2"_s});
    QCOMPARE(added.exitCode, 4);
    QVERIFY2(added.err.startsWith("error 2002: card full"), added.err.constData());
    QVERIFY(added.out.isEmpty());
    // The refused start appears once: it is not sent again, and no status read or cancel follows
    // it.
    QCOMPARE(timeLapseRequests(),
             QStringList{u"1015:--wait-event=0 --frames=3 --interval=2 --af=0"_s});
}

void TestTimeLapseCli::waitFollowsTheJobToItsEnd() {
    // The job runs on the box's real clock: two frames a second apart.
    m_box.box()->clock().setManual(false);
    const CliProcess::Run followed =
        m_cli.run({u"--box"_s, m_box.address(), u"timelapse"_s, u"add"_s, u"--delay"_s, u"0"_s,
                   u"--frames"_s, u"2"_s, u"--interval"_s, u"1"_s, u"--wait"_s});
    QCOMPARE(followed.exitCode, 0);
    QVERIFY2(followed.out.startsWith("started: 2 frames every 1 s, the first in 0 s\n"),
             followed.out.constData());
    QVERIFY2(followed.out.endsWith("ended: completed, 2 of 2 frames\n"), followed.out.constData());
    const QStringList requests = timeLapseRequests();
    QCOMPARE(requests.value(0), u"1015:--wait-event=0 --frames=2 --interval=1 --af=0"_s);
    // How many status reads fit into the job depends on timing, so only a minimum is checked.
    QVERIFY(requests.count(u"1017"_s) >= 1);
    // A job that ends by itself must not be cancelled afterwards.
    QVERIFY(!requests.contains(u"1016"_s));
}

void TestTimeLapseCli::interruptCancelsTheFollowedJob() {
    // The clock stands still and the first frame is due after 60 s, so the job cannot take a frame
    // or finish before the interrupt arrives.
    const std::unique_ptr<QProcess> started =
        m_cli.start({u"--box"_s, m_box.address(), u"timelapse"_s, u"add"_s, u"--delay"_s, u"60"_s,
                     u"--frames"_s, u"10"_s, u"--interval"_s, u"5"_s, u"--wait"_s});
    QProcess& process = *started;
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // Seeing the shot line proves that the run is already following the job, so the interrupt does
    // not hit it during start-up.
    QVERIFY(CliProcess::waitForOutput(process, out, "Shot 1/10", 30000));
    QCOMPARE(process.state(), QProcess::Running);
    QVERIFY(CliProcess::interrupt(process));
    QVERIFY(process.waitForFinished(30000));
    // A normal exit with code 1 shows that the process handled the interrupt itself, and so had
    // time to send the cancel, instead of being killed by the signal.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // Adds what was printed after the wait above, since the closing line comes only after the
    // interrupt.
    out += process.readAllStandardOutput();
    QVERIFY2(out.endsWith("ended: cancelled, 0 of 10 frames (stopped by Ctrl+C)\n"),
             out.constData());
    QCOMPARE(timeLapseRequests().constLast(), u"1016"_s);
    QCOMPARE(run({u"timelapse"_s, u"status"_s}).json(), (QJsonObject{{u"running"_s, false}}));
}

void TestTimeLapseCli::refusedStatusLeavesTheEndUnknown() {
    // The box takes the job, then refuses every status read: nothing tells
    // how the job ended, so it is not reported complete.
    m_box.box()->clock().setManual(false);
    m_box.refuse(u"1017"_s, "Busy");
    const CliProcess::Run followed =
        m_cli.run({u"--box"_s, m_box.address(), u"timelapse"_s, u"add"_s, u"--delay"_s, u"0"_s,
                   u"--frames"_s, u"3"_s, u"--interval"_s, u"1"_s, u"--wait"_s});
    QCOMPARE(followed.exitCode, 4);
    QVERIFY2(followed.out.endsWith("ended: unknown, 0 of 3 frames (The box did not report the "
                                   "job, so how it ended is unknown: Busy)\n"),
             followed.out.constData());
    QVERIFY(!followed.out.contains("completed"));
    // The run gives up at the third refused read, so the count is exact here, unlike in the test
    // that follows a job to its end.
    QCOMPARE(timeLapseRequests().count(u"1017"_s), 3);
}

void TestTimeLapseCli::vanishedBoxIsGivenUp() {
    // A box of its own, so that it can go away mid-job.
    BoxSimulatorHost host;
    const quint16 port = host.start();
    QVERIFY(port != 0);
    CliProcess cli;
    // Shortens the time without contact after which the run gives up. The 500 ms show up again as
    // "0.5 s" in the error text below.
    cli.setVariable(u"ZUNO_LOST_CONTACT_LIMIT_MS"_s, u"500"_s);
    const std::unique_ptr<QProcess> started =
        cli.start({u"--box"_s, u"127.0.0.1:%1"_s.arg(port), u"timelapse"_s, u"add"_s, u"--delay"_s,
                   u"60"_s, u"--frames"_s, u"10"_s, u"--interval"_s, u"5"_s, u"--wait"_s});
    QProcess& process = *started;
    QVERIFY(process.waitForStarted());
    QByteArray out;
    QVERIFY(CliProcess::waitForOutput(process, out, "Shot 1/10", 30000));
    // Stopped only after a status has been printed, so this is contact lost during a job and not a
    // box that was never reached.
    host.stop();
    QVERIFY(CliProcess::waitForOutput(process, out, "Lost contact with the box; still asking\n",
                                      30000));
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Losing contact exits with 3, while a box that answers with a refusal gives 4.
    QCOMPARE(process.exitCode(), 3);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.startsWith("error 61: Lost contact with the box for 0.5 s; gave up following the "
                            "job, which may still run on the box"),
             err.constData());
    out += process.readAllStandardOutput();
    // No closing line may appear, because the job may still be running on the box. This differs
    // from refused status reads, which do print "ended: unknown".
    QVERIFY2(!out.contains("ended:"), out.constData());
}

QTEST_GUILESS_MAIN(TestTimeLapseCli)
#include "tst_timelapsecli.moc"
