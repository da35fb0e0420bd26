#include "CliProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

// zuno-cli as a photographer's script runs it: a separate process, its exit
// status, one JSON object on stdout and errors on stderr.
class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void exitStatus_data();
    void exitStatus();
    void detectJson_data();
    void detectJson();
    void getJson();
    void modeJson();
    void errorsAsJson();
    void textOutput();

private:
    using Run = CliProcess::Run;
    Run run(const QStringList& arguments) { return m_cli.run(arguments); }
    static QJsonObject json(const QByteArray& out);

    CliProcess m_cli;
    QString m_closedBox;
};

void TestCli::initTestCase() {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_closedBox = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

QJsonObject TestCli::json(const QByteArray& out) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    if (!document.isObject())
        qWarning("not one JSON object: %s", out.constData());
    return document.object();
}

void TestCli::exitStatus_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("detect") << QStringList{u"--demo"_qs, u"detect"_qs} << 0;
    QTest::newRow("set") << QStringList{u"--demo"_qs, u"set"_qs, u"5003"_qs, u"20"_qs} << 0;
    QTest::newRow("no command") << QStringList{u"--demo"_qs} << 2;
    QTest::newRow("unknown command") << QStringList{u"--demo"_qs, u"shoot"_qs} << 2;
    QTest::newRow("get without number") << QStringList{u"--demo"_qs, u"get"_qs} << 2;
    QTest::newRow("get with a word") << QStringList{u"--demo"_qs, u"get"_qs, u"iso"_qs} << 2;
    QTest::newRow("unknown option") << QStringList{u"--fast"_qs, u"detect"_qs} << 2;
    QTest::newRow("unknown demo camera") << QStringList{u"--demo=leica"_qs, u"detect"_qs} << 1;
    QTest::newRow("box without camera") << QStringList{u"--demo=nocamera"_qs, u"detect"_qs} << 4;
    QTest::newRow("number not in the table")
        << QStringList{u"--demo"_qs, u"get"_qs, u"40042"_qs} << 1;
    QTest::newRow("index the camera lacks")
        << QStringList{u"--demo"_qs, u"set"_qs, u"5003"_qs, u"999"_qs} << 4;
}

void TestCli::exitStatus() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Run result = run(arguments);
    QVERIFY2(result.exitCode == exitCode, result.err.constData());
    if (exitCode == 2)
        QVERIFY(result.err.contains("usage: zuno-cli"));
    else if (exitCode != 0)
        QVERIFY(result.err.startsWith("error "));
}

void TestCli::detectJson_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("cameraName");
    QTest::addColumn<QString>("cameraModel");
    QTest::addColumn<int>("functionStatus");
    QTest::addColumn<bool>("modeSettable");

    QTest::newRow("canon") << u"canon"_qs << u"Canon"_qs << u"Canon EOS 80D"_qs << 31 << true;
    QTest::newRow("nikon d90") << u"nikon-d90"_qs << u"Nikon"_qs << u"Nikon D90"_qs << 11 << false;
    QTest::newRow("named by summary")
        << u"unnamed"_qs << u"Nikon"_qs << u"Nikon D5300"_qs << 31 << true;
}

void TestCli::detectJson() {
    QFETCH(QString, personality);
    QFETCH(QString, cameraName);
    QFETCH(QString, cameraModel);
    QFETCH(int, functionStatus);
    QFETCH(bool, modeSettable);

    const Run result = run({u"--demo="_qs + personality, u"--json"_qs, u"detect"_qs});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject object = json(result.out);
    QCOMPARE(object.value(u"status"_qs).toInt(), 2);
    QCOMPARE(object.value(u"cameraName"_qs).toString(), cameraName);
    QCOMPARE(object.value(u"cameraModel"_qs).toString(), cameraModel);
    QCOMPARE(object.value(u"functionStatus"_qs).toInt(), functionStatus);
    QVERIFY(object.value(u"propertyStatus"_qs).isDouble());
    QCOMPARE(object.value(u"modeSettable"_qs).toBool(), modeSettable);
}

void TestCli::getJson() {
    const Run result = run({u"--demo"_qs, u"--json"_qs, u"get"_qs, u"4003"_qs});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject object = json(result.out);
    QVERIFY(!object.value(u"label"_qs).toString().isEmpty());
    QVERIFY(object.contains(u"type"_qs));
    const QString current = object.value(u"current"_qs).toString();
    const QJsonArray choice = object.value(u"choice"_qs).toArray();
    QVERIFY(choice.size() > 10);
    // Every choice is "index value", and the current value is one of them.
    bool currentOffered = false;
    for (const QJsonValue& entry : choice) {
        const QString text = entry.toString();
        bool isIndex = false;
        text.section(u' ', 0, 0).toLong(&isIndex);
        QVERIFY2(isIndex, qPrintable(text));
        currentOffered |= text.section(u' ', 1) == current;
    }
    QVERIFY(currentOffered);
}

void TestCli::modeJson() {
    const Run result = run({u"--demo=nikon"_qs, u"--json"_qs, u"mode"_qs});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject object = json(result.out);
    QCOMPARE(object.value(u"expprogram"_qs).toString(), u"M"_qs);
    QVERIFY(object.contains(u"shutterspeed"_qs));
    QVERIFY(object.contains(u"drivemode"_qs));
}

void TestCli::errorsAsJson() {
    const Run result = run({u"--box"_qs, m_closedBox, u"--json"_qs, u"detect"_qs});
    QCOMPARE(result.exitCode, 3);
    const QJsonObject error = json(result.out).value(u"error"_qs).toObject();
    QCOMPARE(error.value(u"code"_qs).toInt(), 61);
    QVERIFY(!error.value(u"description"_qs).toString().isEmpty());
    QVERIFY(result.err.startsWith("error 61: "));
}

void TestCli::textOutput() {
    const Run result = run({u"--demo"_qs, u"detect"_qs});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains("status: 2\n"));
    QVERIFY(result.out.contains("cameraModel: Canon EOS 80D\n"));
    // Request log lines stay off the terminal unless asked for.
    QVERIFY2(!result.err.contains("-=-sent"), result.err.constData());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
