/*
 * Checks the readouts and preset commands by exit code, by what the process prints, and by the
 * 1004 requests left in the simulated box's log. One box and one temporary folder serve the whole
 * class. The box is reset before each case, but files written by one case stay in the folder for
 * the next, so cases keep to their own file names. Cases start the CLI mainly through run and then
 * read the log through sets, where an empty list shows that no setting was sent.
 */
#include "CliProcess.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// zuno-cli's readouts and presets against a simulated box, run as a separate
// process; the box's log shows what was sent.
class TestProgramCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void readouts();
    void refusedReadsAreNoSuccess();
    void presetNotWrittenFromUnreadValues();
    void presetSavedThenLoadedSendsNothing();
    void presetLoadSendsOnlyWhatDiffers();
    void badPresetSendsNothing_data();
    void badPresetSendsNothing();
    void usage();

private:
    // Logged requests that begin with 1004, the code that carries a setting change, such as
    // "1004:shutterspeed=30".
    QStringList sets() const;
    // Writes a file into the shared folder and returns its path, or an empty string on failure,
    // which callers must check before using the path.
    QString write(const QString& name, const QByteArray& data) const;
    CliProcess::Run run(const QStringList& args) const {
        return m_cli.runJsonAgainst(m_box.port(), args);
    }

    SimulatedBox m_box;
    CliProcess m_cli;
    QTemporaryDir m_dir;
};

void TestProgramCli::initTestCase() {
    isolateUserStores();
    // When a check fails in initTestCase, Qt Test skips the test functions, so no case runs
    // without a box or a folder.
    QVERIFY(m_box.start());
    QVERIFY(m_dir.isValid());
}

void TestProgramCli::init() {
    m_box.reset();
    // Cases that add a lasting fault leave it in place, so it is dropped here; otherwise the next
    // case would meet refused reads.
    m_box.box()->clearFaults();
}

QStringList TestProgramCli::sets() const {
    return m_box.loggedRequestsStartingWith(u"1004"_s);
}

QString TestProgramCli::write(const QString& name, const QByteArray& data) const {
    QFile file(m_dir.filePath(name));
    // A short write counts as a failure too. The file closes when it goes out of scope, which
    // flushes the data before the CLI opens the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return file.fileName();
}

void TestProgramCli::readouts() {
    const CliProcess::Run result = run({u"readouts"_s});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject json = result.json();
    QCOMPARE(json.value(u"aperture"_s).toString(), u"F5.6"_s);
    QCOMPARE(json.value(u"iso"_s).toString(), u"ISO100"_s);
    // Only the form is checked from here on; aperture and ISO above are compared with the exact
    // values the box has after a reset.
    QVERIFY(json.value(u"exposureCompensation"_s).toString().startsWith(u"EV"_s));
    QVERIFY(!json.value(u"shutterSpeed"_s).toString().isEmpty());
    QVERIFY(json.value(u"batteryPicture"_s).toString().startsWith(u"ico"_s));
    QVERIFY(json.contains(u"battery"_s));
}

void TestProgramCli::refusedReadsAreNoSuccess() {
    // Every read refused: the readouts show N/A, and the run exits 4 (the box
    // answered with an error).
    QVERIFY(m_box.box()->addFault(u"1003=error:Busy"_s, false));
    const CliProcess::Run result = run({u"readouts"_s});
    QCOMPARE(result.exitCode, 4);
    const QJsonObject json = result.json();
    QCOMPARE(json.value(u"aperture"_s).toString(), u"N/A"_s);
    QCOMPARE(json.value(u"error"_s).toObject().value(u"code"_s).toInt(), 2002);
    QCOMPARE(json.value(u"error"_s).toObject().value(u"description"_s).toString(), u"Busy"_s);
    QVERIFY2(result.err.contains("error 2002: Busy"), result.err.constData());

    // Calls m_cli directly because the run helper asks for JSON, and this part checks the plain
    // text. The fault still applies, as it was added to last beyond one request.
    const CliProcess::Run text =
        m_cli.run({u"--box"_s, u"127.0.0.1:%1"_s.arg(m_box.port()), u"readouts"_s});
    QCOMPARE(text.exitCode, 4);
    QVERIFY2(text.out.contains("aperture: N/A\n"), text.out.constData());
}

void TestProgramCli::presetNotWrittenFromUnreadValues() {
    QVERIFY(m_box.box()->addFault(u"1003=error:Busy"_s, false));
    // An earlier preset under the name stays as it was; a new name gets no file.
    const QString kept = write(u"kept.ZUNO"_s, "1#2#3#4#5#6#7#8#9"_ba);
    QVERIFY(!kept.isEmpty());
    for (const QString& path : {kept, m_dir.filePath(u"new.ZUNO"_s)}) {
        const CliProcess::Run result = run({u"preset"_s, u"save"_s, path});
        QCOMPARE(result.exitCode, 4);
        QVERIFY2(result.err.contains("could not be read (Busy)"), result.err.constData());
    }
    // Read back only after both saves have failed, so a save that emptied or replaced the file
    // would show here.
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "1#2#3#4#5#6#7#8#9"_ba);
    QVERIFY(!QFile::exists(m_dir.filePath(u"new.ZUNO"_s)));
    // No temporary file left beside them either.
    QVERIFY(QDir(m_dir.path()).entryList({u".zuno-*"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

void TestProgramCli::presetSavedThenLoadedSendsNothing() {
    const QString path = m_dir.filePath(u"same.ZUNO"_s);
    const CliProcess::Run saved = run({u"preset"_s, u"save"_s, path});
    QCOMPARE(saved.exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QCOMPARE(data.split('#').size(), 9);
    QCOMPARE(QString::fromUtf8(data), saved.json().value(u"preset"_s).toString());
    // Checked before the load as well, so that a request sent by saving is not blamed on loading.
    QVERIFY(sets().isEmpty());

    const CliProcess::Run loaded = run({u"preset"_s, u"load"_s, path});
    QCOMPARE(loaded.exitCode, 0);
    QVERIFY(loaded.json().value(u"sent"_s).toArray().isEmpty());
    QVERIFY(sets().isEmpty());
}

void TestProgramCli::presetLoadSendsOnlyWhatDiffers() {
    const QString path = m_dir.filePath(u"base.ZUNO"_s);
    QCOMPARE(run({u"preset"_s, u"save"_s, path}).exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> fields = file.readAll().split('#');
    // Picks a value sure to differ from the saved one: 30 becomes 31, and anything else becomes
    // 30. With the other eight fields untouched, exactly one setting differs.
    const QByteArray shutter = QByteArray::number(fields[1].toInt() == 30 ? 31 : 30);
    fields[1] = shutter;
    const QString changed = write(u"changed.ZUNO"_s, fields.join('#'));
    QVERIFY(!changed.isEmpty());
    // Drops what the save logged, so that sets shows the load's requests alone.
    m_box.box()->clearRequestLog();
    const CliProcess::Run loaded = run({u"preset"_s, u"load"_s, changed});
    QCOMPARE(loaded.exitCode, 0);
    QCOMPARE(loaded.json().value(u"sent"_s).toArray(), QJsonArray{u"Shutter Speed"_s});
    // The field's number goes out unchanged: 30 in the file gives "1004:shutterspeed=30".
    QCOMPARE(sets(), QStringList{u"1004:shutterspeed="_s + QString::fromLatin1(shutter)});
}

void TestProgramCli::badPresetSendsNothing_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    // Messages count fields from 1, so "fast", at index 1 after the split, is Field 2. The valid 3
    // before it must not be sent either.
    QTest::newRow("word") << "3#fast"_ba << u"Field 2"_s;
    QTest::newRow("ten fields") << "0#0#0#0#0#0#0#0#0#0"_ba << u"10 fields"_s;
    // Splits into three empty fields and "-1", so the error must name the fourth field and not an
    // empty one.
    QTest::newRow("-1 on Canon ISO") << "###-1"_ba << u"Field 4"_s;
    QTest::newRow("index outside") << "#99999"_ba << u"Field 2 (99999)"_s;
}

void TestProgramCli::badPresetSendsNothing() {
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    const QString path = write(u"bad.ZUNO"_s, data);
    QVERIFY(!path.isEmpty());
    const CliProcess::Run result = run({u"preset"_s, u"load"_s, path});
    // A preset with bad content exits 1, while a malformed command line exits 2, as the usage case
    // checks.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(QString::fromUtf8(result.err).contains(reason), result.err.constData());
    QVERIFY(sets().isEmpty());
}

void TestProgramCli::usage() {
    QCOMPARE(run({u"preset"_s, u"copy"_s, u"x"_s}).exitCode, 2);
    QCOMPARE(run({u"preset"_s, u"save"_s}).exitCode, 2);
    QCOMPARE(run({u"readouts"_s, u"now"_s}).exitCode, 2);
    // The command line is well formed here and only the file is absent, hence 1 and not 2.
    const CliProcess::Run missing = run({u"preset"_s, u"load"_s, m_dir.filePath(u"none"_s)});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(sets().isEmpty());
}

QTEST_GUILESS_MAIN(TestProgramCli)
#include "tst_programcli.moc"
