// zuno-cli's timed bulb against a simulated box, run as a separate process;
// the box's log shows what was sent and in which order.
#include "CliProcess.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// A bulb run sends four codes in a fixed order: 1030 enters the program, 1032 opens the shutter,
// 1033 closes it and 1031 leaves. The tests check that an opened shutter is closed and the program
// left, also after errors and Ctrl+C. The box is reset ahead of each test and data row.
class TestBulbCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void timedExposure();
    void failures_data();
    void failures();
    void interruptClosesThenLeaves();
    void argumentErrors_data();
    void argumentErrors();

private:
    QStringList bulbCodes() const;
    CliProcess::Run run(const QStringList& args) const {
        return m_cli.runJsonAgainst(m_box.port(), args);
    }

    SimulatedBox m_box;
    CliProcess m_cli;
};

void TestBulbCli::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestBulbCli::init() {
    m_box.reset();
}

QStringList TestBulbCli::bulbCodes() const {
    return m_box.loggedRequestsAmong({u"1030"_s, u"1031"_s, u"1032"_s, u"1033"_s});
}

void TestBulbCli::timedExposure() {
    const CliProcess::Run json = run({u"bulb"_s, u"0"_s});
    QVERIFY2(json.exitCode == 0, json.err.constData());
    QCOMPARE(json.json().value(u"exposure"_s).toInt(), 1); // 0 s plus the program's 1 s
    QCOMPARE(json.json().value(u"ended"_s).toString(), u"completed"_s);
    // Checked against the full log, so a run with --json sends nothing besides these four
    // requests.
    QCOMPARE(m_box.loggedRequests(), (QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1031"_s}));

    // Without this the first run's codes would still stand in front of the second run's.
    m_box.box()->clearRequestLog();
    const CliProcess::Run text =
        m_cli.run({u"--box"_s, u"127.0.0.1:%1"_s.arg(m_box.port()), u"bulb"_s, u"1"_s});
    QVERIFY2(text.exitCode == 0, text.err.constData());
    // The length asked for plus the program's second: 1 + 1 = 2.
    QCOMPARE(text.out, QByteArray("exposure: 2 s\n"));
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1031"_s}));
}

void TestBulbCli::failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    // The shutter was never opened, so no 1032 or 1033 goes out, but 1031 still does.
    QTest::newRow("program refused")
        << u"1030=error:Not in M mode"_s << QStringList{u"1030"_s, u"1031"_s} << 4
        << QByteArray("error 2002: Not in M mode\n");
    // One close to be safe, and the box's reason.
    QTest::newRow("opening refused")
        << u"1032=error:Mirror locked"_s << QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1031"_s}
        << 4 << QByteArray("error 2002: opening the shutter failed: Mirror locked\n");
    // The close is tried three times before the program gives up, still leaves with 1031 and warns
    // about the shutter.
    QTest::newRow("close never confirmed")
        << u"raw 1033"_s
        << QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1033"_s, u"1033"_s, u"1031"_s} << 4
        << QByteArray("the shutter may still be open");
    // The exposure itself went through, yet a failed leave still makes the run fail with 4.
    QTest::newRow("leaving refused")
        << u"1031=error:Busy"_s << QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1031"_s} << 4
        << QByteArray("error 2002: Busy\n");
}

void TestBulbCli::failures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, codes);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    // This row's text is a marker for the test and not a fault description; the row needs a
    // refusal that holds for all three closes.
    if (fault == u"raw 1033"_s)
        m_box.refuse(u"1033"_s, "Camera busy");
    else
        QVERIFY(m_box.box()->addFault(fault, true));
    const CliProcess::Run result =
        m_cli.run({u"--box"_s, u"127.0.0.1:%1"_s.arg(m_box.port()), u"bulb"_s, u"0"_s});
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(message), result.err.constData());
    QVERIFY2(result.out.isEmpty(), result.out.constData());
    QCOMPARE(bulbCodes(), codes);
}

void TestBulbCli::interruptClosesThenLeaves() {
    const std::unique_ptr<QProcess> started =
        m_cli.start({u"--box"_s, m_box.address(), u"--json"_s, u"bulb"_s, u"30"_s});
    QProcess& process = *started;
    QVERIFY(process.waitForStarted());
    // Waits until the box has logged the opening. A signal sent earlier would not show that an
    // open shutter gets closed.
    QTRY_VERIFY_WITH_TIMEOUT(bulbCodes().contains(u"1032"_s), 20000);
    QVERIFY(CliProcess::interrupt(process));
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QCOMPARE(result.value(u"ended"_s).toString(), u"interrupted"_s);
    // The planned length stays 30 + 1 = 31 s; `exposed` is the time actually reached and must be
    // shorter.
    QCOMPARE(result.value(u"exposure"_s).toInt(), 31);
    QVERIFY(result.value(u"exposed"_s).toDouble() < 31.0);
    // The same four codes as an undisturbed run: the interrupt shortens the exposure but skips
    // neither the close nor the leave.
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1031"_s}));
}

// Only one whole number of seconds is taken, from 0 up to some limit below 3600.
void TestBulbCli::argumentErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no length") << QStringList{u"bulb"_s};
    QTest::newRow("negative") << QStringList{u"bulb"_s, u"-1"_s};
    QTest::newRow("an hour") << QStringList{u"bulb"_s, u"3600"_s};
    QTest::newRow("fraction") << QStringList{u"bulb"_s, u"1.5"_s};
    QTest::newRow("word") << QStringList{u"bulb"_s, u"long"_s};
    QTest::newRow("two lengths") << QStringList{u"bulb"_s, u"1"_s, u"2"_s};
}

void TestBulbCli::argumentErrors() {
    QFETCH(QStringList, arguments);
    const CliProcess::Run result = run(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains("bulb"), result.err.constData());
    // The empty log shows that a bad length is refused before the box hears of it.
    QCOMPARE(m_box.loggedRequests(), QStringList());
}

QTEST_GUILESS_MAIN(TestBulbCli)
#include "tst_bulbcli.moc"
