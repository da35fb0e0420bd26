// zuno-cli stack against a simulated box, run as a separate process with the
// program's real pauses (a few seconds per case); the box's log shows what was
// sent.
#include "CliProcess.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// The cases share one box and one CliProcess. They compare the log with exact request lists, so
// each relies on init resetting the box first.
class TestStackCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void twoShotStack();
    void downloadsEachPicture();
    void downloadTakesItsOwnPicturesPastAFailure();
    void badValuesSendNothing_data();
    void badValuesSendNothing();
    void interruptStopsAndEndsLiveView();

private:
    // The requests of a series: live view, pictures and drives.
    QStringList series() const {
        // 1007 starts live view, 1006 takes a picture and 1008 ends live view. Of the 1004
        // requests only focus drives are kept, so other settings cannot disturb the comparison.
        return m_box.loggedRequestsWithCodes({u"1007"_s, u"1008"_s, u"1006"_s},
                                             {u"1004:manualfocusdrive"_s});
    }
    // Arguments that point the CLI at the box; they go before the command word. Output is plain
    // text unless a case adds --json.
    QStringList box() const { return {u"--box"_s, u"127.0.0.1:%1"_s.arg(m_box.port())}; }

    SimulatedBox m_box;
    CliProcess m_cli;
};

void TestStackCli::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestStackCli::init() {
    m_box.reset();
}

void TestStackCli::twoShotStack() {
    const CliProcess::Run run =
        m_cli.run(box() + QStringList{u"stack"_s, u"--shots"_s, u"2"_s, u"--step"_s, u"-2"_s});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out),
             u"picture 1 of 2 taken\npicture 2 of 2 taken\ncompleted: 2 of 2 pictures taken\n"_s);
    // Two pictures need one drive, between them and not after the last. The step -2 is sent as
    // manualfocusdrive=1.
    QCOMPARE(series(), (QStringList{u"1007"_s, u"1006:0"_s, u"1004:manualfocusdrive=1"_s,
                                    u"1006:0"_s, u"1008"_s}));
}

void TestStackCli::downloadsEachPicture() {
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const CliProcess::Run run =
        m_cli.run(box() + QStringList{u"--json"_s, u"stack"_s, u"--shots"_s, u"2"_s, u"--step"_s,
                                      u"+1"_s, u"--download"_s, target.path()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QJsonObject json = run.json();
    QCOMPARE(json.value(u"ended"_s).toString(), u"completed"_s);
    QCOMPARE(json.value(u"taken"_s).toInt(), 2);
    QVERIFY(json.value(u"liveViewEnded"_s).toBool());
    const QJsonArray saved = json.value(u"saved"_s).toArray();
    // Each picture brings at least one new file, none saved twice.
    QVERIFY2(saved.size() >= 2, run.out.constData());
    QStringList paths;
    for (const QJsonValue& path : saved) {
        QVERIFY(!paths.contains(path.toString()));
        paths << path.toString();
        QVERIFY2(QFileInfo(path.toString()).size() > 0, qPrintable(path.toString()));
        QCOMPARE(QFileInfo(path.toString()).absolutePath(), QDir(target.path()).absolutePath());
    }
    // The same number of files in the folder as in the report means nothing was saved there
    // without being reported.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), paths.size());
    QCOMPARE(series().last(), u"1008"_s);
}

// Puts an older frame on the card, then makes the first download fail, to show that the stack
// saves only its own pictures and carries on after a refusal.
void TestStackCli::downloadTakesItsOwnPicturesPastAFailure() {
    // A job the box just reported ended; its frame waits on the card.
    QVERIFY(m_cli.runOneFrameJob(m_box.port()));
    // The frame must be on the card before the stack starts, or it could not be told apart as an
    // earlier file.
    QTRY_VERIFY_WITH_TIMEOUT(m_box.filesWaiting(), 10000);
    // The box refuses the first picture's file once.
    QVERIFY(m_box.box()->addFault(u"1013=error:Busy"_s, true));
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const CliProcess::Run run =
        m_cli.run(box() + QStringList{u"--json"_s, u"stack"_s, u"--shots"_s, u"2"_s, u"--step"_s,
                                      u"+1"_s, u"--download"_s, target.path()});
    // Exit code 4 reports the box's error even though the series itself completed with both
    // pictures taken.
    QVERIFY2(run.exitCode == 4, run.out + run.err);
    QVERIFY2(run.err.contains("error 2002: Busy"), run.err.constData());
    // The error's line first, then the report's.
    const QJsonObject json = QJsonDocument::fromJson(run.out.trimmed().split('\n').last()).object();
    QCOMPARE(json.value(u"ended"_s).toString(), u"completed"_s);
    QCOMPARE(json.value(u"taken"_s).toInt(), 2);
    // The job's frame is the card's fourth picture; the stack's are the next two.
    const QJsonArray notSaved = json.value(u"notSaved"_s).toArray();
    QCOMPARE(notSaved.size(), 1);
    QVERIFY2(notSaved[0].toString().endsWith(u"/IMG_0005.JPG"_s), run.out.constData());
    const QJsonArray saved = json.value(u"saved"_s).toArray();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(QFileInfo(saved[0].toString()).fileName(), u"IMG_0006.JPG"_s);
    // Neither the job's frame nor a remnant of the refused picture may be in the folder.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{u"IMG_0006.JPG"_s});
}

void TestStackCli::badValuesSendNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    QTest::newRow("step +4") << QStringList{u"--shots"_s, u"3"_s, u"--step"_s, u"+4"_s}
                             << u"--step must be one of"_s;
    QTest::newRow("step 0") << QStringList{u"--shots"_s, u"3"_s, u"--step"_s, u"0"_s}
                            << u"--step must be one of"_s;
    // Ten and zero, the values just outside the range of 1 to 9, test both ends.
    QTest::newRow("10 shots") << QStringList{u"--shots"_s, u"10"_s, u"--step"_s, u"+1"_s}
                              << u"--shots must be 1 to 9"_s;
    QTest::newRow("0 shots") << QStringList{u"--shots"_s, u"0"_s, u"--step"_s, u"+1"_s}
                             << u"--shots must be 1 to 9"_s;
    QTest::newRow("no step") << QStringList{u"--shots"_s, u"3"_s} << u"needs --shots N and"_s;
    // Here the option is present but nothing follows it, which gives a different message from
    // leaving --step out, as in the row above.
    QTest::newRow("step without value")
        << QStringList{u"--shots"_s, u"3"_s, u"--step"_s} << u"--step needs a value"_s;
    QTest::newRow("stray word") << QStringList{u"--shots"_s, u"3"_s, u"--step"_s, u"+1"_s, u"x"_s}
                                << u"unknown argument x"_s;
}

void TestStackCli::badValuesSendNothing() {
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const CliProcess::Run run = m_cli.run(box() + QStringList{u"stack"_s} + args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(QString::fromUtf8(run.err).contains(reason), run.err.constData());
    QVERIFY(run.out.isEmpty());
    // Stricter than checking series: the whole log must be empty, so the arguments have to be
    // refused before the box is asked anything.
    QVERIFY(m_box.loggedRequests().isEmpty());
}

void TestStackCli::interruptStopsAndEndsLiveView() {
    const std::unique_ptr<QProcess> started =
        m_cli.start(box() + QStringList{u"stack"_s, u"--shots"_s, u"5"_s, u"--step"_s, u"+2"_s});
    QProcess& process = *started;
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // Interrupted in the pause after the first picture.
    QVERIFY(CliProcess::waitForOutput(process, out, "picture 1 of 5 taken", 20000));
    // A process that had already ended would make the interrupt below prove nothing.
    QCOMPARE(process.state(), QProcess::Running);
    QVERIFY(CliProcess::interrupt(process));
    QVERIFY(process.waitForFinished(20000));
    // The program must handle the signal and exit by itself with code 1; being ended by the signal
    // would count as a crash exit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    out += process.readAllStandardOutput();
    QCOMPARE(QString::fromUtf8(out),
             u"picture 1 of 5 taken\ncancelled: 1 of 5 pictures taken (stopped by Ctrl+C)\n"_s);
    // No second live-view start; live view ended.
    QCOMPARE(series(), (QStringList{u"1007"_s, u"1006:0"_s, u"1008"_s}));
}

QTEST_GUILESS_MAIN(TestStackCli)
#include "tst_stackcli.moc"
