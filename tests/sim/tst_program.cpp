// zuno-box-sim as a program: its options, and that it serves what they say.
#include "RawBoxClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void servesWhatItsOptionsSay();
    void badOptions_data();
    void badOptions();
    void stopSignalsEndCleanly_data();
    void stopSignalsEndCleanly();

private:
    // ZUNO_BOX_SIM has to be a string literal defined by the build that holds the path of the
    // simulator program.
    static QString program() { return QStringLiteral(ZUNO_BOX_SIM); }
};

void TestProgram::servesWhatItsOptionsSay() {
    QProcess box;
    // Port 0 lets the system choose a free port, so runs side by side don't collide. The program
    // prints the chosen port in its first line of output, and the test reads it from there.
    box.start(program(), {"--port", "0", "--personality", "nikon", "--fault-once",
                          "1001=error:Warming up", "--fault", "1002=blank-padding", "--seed", "5"});
    QVERIFY(box.waitForReadyRead(10000));
    const QString line = QString::fromLatin1(box.readLine()).trimmed();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$")).match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    const quint16 port = quint16(match.captured(1).toUInt());
    QVERIFY(port != 0 && port != 11000);

    const RawReply first = RawBoxClient::exchange(port, "1001", "0");
    QCOMPARE(first.code(), QStringLiteral("2002"));
    QCOMPARE(first.text(), QStringLiteral("Warming up"));
    // The one-time fault was used up by the first request, so the same request now reaches the
    // Nikon personality.
    QCOMPARE(RawBoxClient::exchange(port, "1001", "0").value(QStringLiteral("Model")),
             QStringLiteral("Nikon D750"));
    const RawReply summary = RawBoxClient::exchange(port, "1002");
    QVERIFY(summary.header().endsWith(' '));
    // The value is everything after the colon, so the leading space belongs to what is compared.
    QCOMPARE(summary.value(QStringLiteral("Manufacturer")), QStringLiteral(" Nikon Corporation"));

    box.terminate();
    QVERIFY(box.waitForFinished(5000));
}

void TestProgram::badOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("personality") << QStringList{"--personality", "leica"} << "unknown personality";
    QTest::newRow("fault kind") << QStringList{"--fault", "1003=explode"} << "unknown fault kind";
    QTest::newRow("fault count") << QStringList{"--fault-once", "1003=close-header:25"}
                                 << "close-header";
    QTest::newRow("port") << QStringList{"--port", "70000"} << "not a port";
    QTest::newRow("address") << QStringList{"--listen", "box.local"} << "not an address";
}

void TestProgram::badOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess box;
    // "--port 0" comes first, so the bad port row gives the option twice and its 70000 still has
    // to be refused. Each row must end the program by itself with code 2 and name the problem on
    // standard error.
    box.start(program(), QStringList{"--port", "0"} + arguments);
    QVERIFY(box.waitForFinished(10000));
    QCOMPARE(box.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(box.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestProgram::stopSignalsEndCleanly_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("INT") << SIGINT;
    QTest::newRow("TERM") << SIGTERM;
    QTest::newRow("HUP") << SIGHUP;
    QTest::newRow("QUIT") << SIGQUIT;
}

void TestProgram::stopSignalsEndCleanly() {
    QFETCH(int, signal);
    QProcess box;
    box.start(program(), {"--port", "0"});
    // The signal may go out only after the listening line; before that the program might not yet
    // handle it and would die of the default action.
    QVERIFY(box.waitForReadyRead(10000));
    QVERIFY(box.readLine().startsWith("listening on "));
    QVERIFY(::kill(pid_t(box.processId()), signal) == 0);
    QVERIFY(box.waitForFinished(5000));
    // QProcess reports a process killed by a signal as CrashExit, so NormalExit with code 0 proves
    // that the program caught the signal and left by itself.
    QCOMPARE(box.exitStatus(), QProcess::NormalExit);
    QCOMPARE(box.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
