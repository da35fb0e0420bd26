// zuno-cli firmware-update as a separate process against a simulated box
// whose clock the test moves past the box's restart: exit 0 only when the
// restarted box reports the new version.
#include "CliProcess.h"
#include "ClosedPort.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"
#include "sim/FirmwareState.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// The simulator, its port, the CliProcess and the temporary folder are shared by all tests and
// rows. init() puts the simulator back to a known state before each one, while update() sets the
// firmware, the fault and m_restart for its own row.
class TestFirmwareCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void update_data();
    void update();
    void noBoxReachable();
    void arguments_data();
    void arguments();

private:
    QStringList codes() const;
    QString writeFile(const QString& name, const QByteArray& bytes);

    BoxSimulatorHost m_host;
    quint16 m_port = 0;
    CliProcess m_cli;
    QTemporaryDir m_dir;
    // Set by update() for its row before the program starts and read by the slot in initTestCase()
    // when a 1019 request arrives. init() does not reset it.
    bool m_restart = true;
};

void TestFirmwareCli::initTestCase() {
    m_port = m_host.start();
    QVERIFY(m_port != 0);
    // The box restarts at once once the image is in, unless a row says not.
    connect(
        m_host.simulator(), &BoxSimulator::requestReceived, m_host.simulator(),
        [this](const QByteArray& header, const QByteArray&) {
            // The direct connection runs this inside the emit, on the emitting thread, so the
            // clock has already moved when the simulator carries on after the signal. With
            // m_restart false the clock stays put and the box keeps reporting its old version.
            if (m_restart && header.startsWith("1019"))
                m_host.simulator()->clock().advance(FirmwareState::kAdRestartMs);
        },
        Qt::DirectConnection);
}

void TestFirmwareCli::init() {
    // update() compares the whole request log with its row's list and arguments() expects an empty
    // one, so each row has to start from a simulator without earlier requests.
    m_host.simulator()->resetTo(QStringLiteral("nocamera"));
    m_host.simulator()->clock().setManual(true);
}

QStringList TestFirmwareCli::codes() const {
    QStringList out;
    // A header is a comma-separated field list and its first field is the command code, so
    // "1019,5" gives "1019". A header without a comma is taken whole.
    for (const auto& request : m_host.simulator()->requestLog())
        out << QString::fromLatin1(request.header).section(u',', 0, 0).trimmed();
    return out;
}

QString TestFirmwareCli::writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The bytes are on disk once the QFile goes out of scope at the return, before the program is
    // started with this path. Rows reuse the same names, and WriteOnly truncates what an earlier
    // row left.
    file.write(bytes);
    return file.fileName();
}

void TestFirmwareCli::update_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("says"); // in stdout (JSON) or stderr

    // The first 1018 brings the version and 1047 the device version, which is why the
    // unreadable-version rows below stop right after one or the other. The closing 1018 asks for
    // the version again after the 1019 upload.
    const QStringList full{"1018", "1047", "1029", "1019", "1018"};
    QTest::newRow("standard") << "2.51"
                              << "2" << QStringList{} << true << "" << 0 << full
                              << "\"after\":\"2.600\"";
    QTest::newRow("AD build for an AD box")
        << "2.51"
        << "3" << QStringList{"--ad"} << true << "" << 0 << full << "\"build\":\"AD\"";
    // The upload itself succeeds, so the request list is the full one. Only the second 1018, still
    // answered with 2.51, turns the run into exit 1.
    QTest::newRow("box not back on the new version")
        << "2.51"
        << "2" << QStringList{} << false << "" << 1 << full
        << "reports firmware 2.51, not the new version";
    // The box's own error ends the run with 4 rather than 1, and no second 1018 follows the failed
    // 1019.
    QTest::newRow("failed upload: the box's error")
        << "2.51"
        << "2" << QStringList{} << true << "1019=error:Flash write failed" << 4
        << QStringList{"1018", "1047", "1029", "1019"} << "error 2002: Flash write failed";
    // No build is chosen from a version that cannot be read; the box's text
    // is shown inert.
    const QByteArray unreadable = "update failed: The box reports a firmware version that "
                                  "cannot be read: ";
    QTest::newRow("version nan") << "nan"
                                 << "2" << QStringList{} << true << "" << 1 << QStringList{"1018"}
                                 << QString(unreadable + "nan");
    QTest::newRow("version -5") << "-5"
                                << "2" << QStringList{} << true << "" << 1 << QStringList{"1018"}
                                << QString(unreadable + "-5");
    // The expected text holds a backslash, x, 1 and b as four plain characters, not the escape
    // byte.
    QTest::newRow("version as an escape sequence")
        << "\x1b]0;owned\x07"
        << "2" << QStringList{} << true << "" << 1 << QStringList{"1018"}
        << QString(unreadable + "\\x1b]0;owned\\x07");
    QTest::newRow("device version 3abc")
        << "2.51"
        << "3abc" << QStringList{} << true << "" << 1 << QStringList{"1018", "1047"}
        << QString(unreadable + "3abc");
    // A number parser that skips leading blanks would read this as 3 and accept the --ad build, so
    // the row pins down that the text is refused as it stands.
    QTest::newRow("device version with a blank")
        << "2.51"
        << " 3" << QStringList{"--ad"} << true << "" << 1 << QStringList{"1018", "1047"}
        << QString(unreadable + " 3");
    // Image and MD5 file match here, so the local check passes and the refusal comes from the
    // device version, before 1029 is sent.
    QTest::newRow("AD box, standard build given")
        << "2.51"
        << "3" << QStringList{"--image", "@good.bin", "--md5", "@good.md5"} << true << "" << 1
        << QStringList{"1018", "1047"} << "takes the Firmware_AD build";
    // At 2.48 the run goes on without asking 1047, unlike the row above with the same files at
    // 2.51.
    QTest::newRow("chosen files that match")
        << "2.48"
        << "2" << QStringList{"--image", "@good.bin", "--md5", "@good.md5"} << true << "" << 0
        << QStringList{"1018", "1029", "1019", "1018"} << "\"md5Checked\":true";
    // The MD5 comparison comes before the first request, hence the empty list.
    QTest::newRow("refused image: nothing sent")
        << "2.51"
        << "2" << QStringList{"--image", "@bad.bin", "--md5", "@good.md5"} << true << "" << 1
        << QStringList{} << "does not match its MD5 file";
    QTest::newRow("up to date") << "2.600"
                                << "2" << QStringList{} << true << "" << 0 << QStringList{"1018"}
                                << "\"before\":\"2.600\"";
}

void TestFirmwareCli::update() {
    QFETCH(QString, version);
    QFETCH(QString, device);
    QFETCH(QStringList, extra);
    QFETCH(bool, restart);
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QStringList, requests);
    QFETCH(QString, says);

    const QByteArray image = QByteArray("MY FIRMWARE\n").repeated(100);
    // The line is the hex digest, two blanks and a file name. The name is Firmware.bin although
    // the image is saved as good.bin, so the matching row also shows that the names may differ.
    const QByteArray md5 =
        QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex() + "  Firmware.bin\n";
    QStringList args{u"firmware-update"_qs, u"--countdown"_qs, u"0"_qs};
    // Rows name their files with @ because the real paths lie in the temporary folder; anything
    // else is passed on unchanged.
    for (const QString& arg : extra) {
        if (arg == u"@good.bin"_qs)
            args << writeFile(u"good.bin"_qs, image);
        else if (arg == u"@bad.bin"_qs)
            args << writeFile(u"bad.bin"_qs, image + "x");
        else if (arg == u"@good.md5"_qs)
            args << writeFile(u"good.md5"_qs, md5);
        else
            args << arg;
    }
    m_host.simulator()->setFirmware({version, device});
    if (!fault.isEmpty())
        QVERIFY(m_host.simulator()->addFault(fault, true));
    m_restart = restart;
    const CliProcess::Run run = m_cli.runJsonAgainst(m_port, args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((run.out + run.err).contains(says.toUtf8()), run.out + run.err);
    // Checked for every row, on both streams, so text taken from the box cannot bring a raw escape
    // byte to the terminal.
    QVERIFY2(!run.err.contains('\x1b') && !run.out.contains('\x1b'), run.out + run.err);
    QCOMPARE(codes(), requests);
}

void TestFirmwareCli::noBoxReachable() {
    // Has to live until the run is over, since it is what keeps the port refusing.
    const ClosedPort refusing;
    QVERIFY(refusing.port() != 0);
    const quint16 closed = refusing.port();
    const CliProcess::Run run =
        m_cli.runJsonAgainst(closed, {u"firmware-update"_qs, u"--countdown"_qs, u"0"_qs});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains("error 61: "), run.err.constData());
}

void TestFirmwareCli::arguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("image without md5") << QStringList{"--image", "x.bin"};
    QTest::newRow("md5 without image") << QStringList{"--md5", "x.md5"};
    QTest::newRow("unknown") << QStringList{"--force"};
    QTest::newRow("countdown not a number") << QStringList{"--countdown", "soon"};
}

void TestFirmwareCli::arguments() {
    QFETCH(QStringList, args);
    const CliProcess::Run run =
        m_cli.runJsonAgainst(m_port, QStringList{u"firmware-update"_qs} + args);
    QCOMPARE(run.exitCode, 2);
    // The port belongs to a running simulator, so an empty log means the arguments were rejected
    // before anything was sent, not that the box was out of reach.
    QVERIFY(m_host.simulator()->requestLog().isEmpty());
}

QTEST_GUILESS_MAIN(TestFirmwareCli)
#include "tst_firmwarecli.moc"
