// Every zuno-cli command's failure reaches its exit status: 3 when no box is
// reachable (refused, or a box that accepts and stays silent), 4 when the box
// answers with an error, 1 for a problem on this computer. A failed command
// prints no result: nothing on stdout, or with --json only the error object.
#include "CliProcess.h"
#include "ClosedPort.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"
#include "wire/WireFormat.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Number and path joined by a comma, passed as one argument to the thumb, download and delete
// commands.
constexpr char kEntry[] = "3000,/DCIM/100CANON/IMG_0001.JPG";

// Every command that talks to the box, with arguments it accepts. "@" stands
// for a fresh folder of the test.
struct CommandCase {
    const char* name;
    QStringList arguments;
};

// The silent-box runs' silence limit instead of the link's 30 s to 120 s: what
// is checked is how a silent box ends a run, not how long the limit is.
constexpr char kSilenceMs[] = "1000";

const QList<CommandCase>& commandCases() {
    static const QList<CommandCase> cases = {
        {"detect", {u"detect"_qs}},
        {"summary", {u"summary"_qs}},
        {"mode", {u"mode"_qs}},
        {"get", {u"get"_qs, u"4003"_qs}},
        {"set", {u"set"_qs, u"5003"_qs, u"12"_qs}},
        {"capture", {u"capture"_qs}},
        {"capture --download DIR", {u"capture"_qs, u"--download"_qs, u"@/shots"_qs}},
        {"capture --download", {u"capture"_qs, u"--download"_qs}},
        {"ls", {u"ls"_qs}},
        {"thumb", {u"thumb"_qs, QString::fromLatin1(kEntry), u"-o"_qs, u"@/thumb.jpg"_qs}},
        {"download -o", {u"download"_qs, QString::fromLatin1(kEntry), u"-o"_qs, u"@/files"_qs}},
        {"download", {u"download"_qs, QString::fromLatin1(kEntry)}},
        {"delete", {u"delete"_qs, QString::fromLatin1(kEntry)}},
        {"events", {u"events"_qs}},
        {"battery", {u"battery"_qs}},
        {"burst", {u"burst"_qs}},
        {"burst N", {u"burst"_qs, u"3"_qs}},
        {"bulb", {u"bulb"_qs, u"1"_qs}},
        {"liveview", {u"liveview"_qs, u"--frames"_qs, u"1"_qs, u"-o"_qs, u"@/frames"_qs}},
        {"focus", {u"focus"_qs, u"near"_qs, u"1"_qs}},
        {"autofocus", {u"autofocus"_qs}},
        {"timelapse add",
         {u"timelapse"_qs, u"add"_qs, u"--delay"_qs, u"1"_qs, u"--frames"_qs, u"2"_qs,
          u"--interval"_qs, u"3"_qs}},
        {"timelapse status", {u"timelapse"_qs, u"status"_qs}},
        {"timelapse cancel", {u"timelapse"_qs, u"cancel"_qs}},
        {"movie start", {u"movie"_qs, u"start"_qs}},
        {"movie stop", {u"movie"_qs, u"stop"_qs}},
        {"networks", {u"networks"_qs}},
        {"join open", {u"join"_qs, u"Office"_qs, u"0"_qs}},
        {"join secured", {u"join"_qs, u"HomeNet"_qs, u"3"_qs}},
        {"leave", {u"leave"_qs}},
        {"network", {u"network"_qs}},
        {"firmware-version", {u"firmware-version"_qs}},
        {"device-version", {u"device-version"_qs}},
    };
    return cases;
}

// Lists files at any depth, hidden ones too, relative to the folder. Directories are not listed,
// so an empty one left by a failed command does not count as a result.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

} // namespace

class TestExitStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void refusedBox_data() { commandRows(); }
    void refusedBox();
    void boxAnswersWithError_data() { commandRows(); }
    void boxAnswersWithError();
    void silentBox_data() { commandRows(); }
    void silentBox();
    void badSilenceLimit_data();
    void badSilenceLimit();
    void localFailures_data();
    void localFailures();
    void unreadableNetworkName();
    void drippingBoxMeetsTheDeadline();

private:
    using Run = CliProcess::Run;
    static void commandRows();
    // The row's arguments against the box on `port`, the work folder filled in.
    QStringList argumentsFor(quint16 port, bool json) const;
    // Checks one failed run: its status, stderr's error line, and stdout
    // empty or, with --json, exactly the error object.
    static void checkFailure(const Run& run, bool json, int exitCode,
                             const std::optional<long>& code);

    CliProcess m_cli;
    BoxSimulatorHost m_host;
    quint16 m_boxPort = 0;
    quint16 m_closedPort = 0;
    ClosedPort m_closed; // refuses on m_closedPort for the test's life
    // Replaced by init() before each row; destroying the old QTemporaryDir deletes its folder and
    // contents.
    std::unique_ptr<QTemporaryDir> m_work;

    // The silent box: accepts and keeps every connection, never answers.
    QTcpServer m_silent;
    // Must stay declared after m_silent. Each socket is also a child of the server, and members
    // are destroyed in reverse order, so the sockets go first and the server does not delete them
    // again.
    std::vector<std::unique_ptr<QTcpSocket>> m_silentConnections;
    // Each command run (text, then --json) against the silent box, all at once:
    // each waits the silence limit, so they wait it together.
    QHash<QString, std::pair<Run, Run>> m_silentRuns;
};

void TestExitStatus::commandRows() {
    QTest::addColumn<QStringList>("arguments");
    for (const CommandCase& command : commandCases())
        QTest::newRow(command.name) << command.arguments;
}

void TestExitStatus::initTestCase() {
    QVERIFY(m_closed.port() != 0);
    m_closedPort = m_closed.port();
    m_boxPort = m_host.start();
    QVERIFY(m_boxPort != 0);

    QVERIFY(m_silent.listen(QHostAddress::LocalHost, 0));
    connect(&m_silent, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_silent.nextPendingConnection())
            m_silentConnections.emplace_back(socket);
    });
    QTemporaryDir silentWork;
    QVERIFY(silentWork.isValid());
    QList<QStringList> runs;
    QStringList names;
    for (const CommandCase& command : commandCases()) {
        names << QString::fromLatin1(command.name);
        QStringList arguments = command.arguments;
        arguments.replaceInStrings(u"@"_qs,
                                   silentWork.path() + u'/' + QString::fromLatin1(command.name));
        const QStringList box{u"--box"_qs, u"127.0.0.1:%1"_qs.arg(m_silent.serverPort())};
        runs << box + arguments << box + QStringList{u"--json"_qs} + arguments;
    }
    CliProcess silentCli;
    silentCli.setVariable(u"ZUNO_LINK_SILENCE_MS"_qs, QString::fromLatin1(kSilenceMs));
    // A password for the secured join, which is refused before sending without one.
    const QList<Run> results = silentCli.runTogether(runs, "password\n");
    for (qsizetype i = 0; i < names.size(); ++i)
        m_silentRuns.insert(names[i], {results[2 * i], results[2 * i + 1]});
    QVERIFY(!m_silentConnections.empty());
    QVERIFY2(filesBelow(silentWork.path()).isEmpty(),
             qPrintable(filesBelow(silentWork.path()).join(u", ")));
}

// Runs before every test function and every data row, so each starts from the canon personality
// and an empty folder.
void TestExitStatus::init() {
    QVERIFY(m_host.simulator()->resetTo(u"canon"_qs));
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

// Reads the current row's "arguments" column itself, so it can be called only from a test whose
// rows have that column.
QStringList TestExitStatus::argumentsFor(quint16 port, bool json) const {
    QFETCH(QStringList, arguments);
    arguments.replaceInStrings(u"@"_qs, m_work->path());
    QStringList all{u"--box"_qs, u"127.0.0.1:%1"_qs.arg(port)};
    if (json)
        all << u"--json"_qs;
    return all + arguments;
}

// The QVERIFY and QCOMPARE macros return from this helper only, not from the test that called it.
// Callers that loop therefore ask QTest::currentTestFailed() before going on.
void TestExitStatus::checkFailure(const Run& run, bool json, int exitCode,
                                  const std::optional<long>& code) {
    QVERIFY2(run.exitCode == exitCode,
             qPrintable(u"exit %1, stdout: %2, stderr: %3"_qs.arg(run.exitCode)
                            .arg(QString::fromUtf8(run.out), QString::fromUtf8(run.err))));
    // With a code of 61 stderr must start with "error 61: ", and with -2 with "error -2: ". No
    // code means the problem lies on this computer and the line starts with "error: ".
    const QByteArray errorLine =
        code ? "error " + QByteArray::number(qlonglong(*code)) + ": " : QByteArray("error: ");
    QVERIFY2(run.err.startsWith(errorLine), run.err.constData());
    if (!json) {
        QVERIFY2(run.out.isEmpty(), run.out.constData());
        return;
    }
    // Exactly one line feed, at the very end, means the object stands on one line with nothing
    // after it.
    QVERIFY2(run.out.endsWith('\n') && run.out.count('\n') == 1, run.out.constData());
    const QJsonObject object = QJsonDocument::fromJson(run.out).object();
    // Comparing the full list of keys rules out a partial result printed next to the error.
    QCOMPARE(object.keys(), QStringList{u"error"_qs});
    const QJsonObject error = object.value(u"error"_qs).toObject();
    QVERIFY(!error.value(u"description"_qs).toString().isEmpty());
    // The default of -1 stands for a missing code and differs from the codes the tests expect: 61,
    // 2002 and -2.
    if (code)
        QCOMPARE(qint64(error.value(u"code"_qs).toDouble(-1)), qint64(*code));
    else
        QVERIFY(!error.contains(u"code"_qs));
}

void TestExitStatus::refusedBox() {
    for (const bool json : {false, true}) {
        const Run run = m_cli.run(argumentsFor(m_closedPort, json), "password\n");
        checkFailure(run, json, 3, 61);
        if (QTest::currentTestFailed())
            return;
    }
    // Looks for files only after both runs, so neither the text run nor the --json run may have
    // left one.
    QCOMPARE(filesBelow(m_work->path()), QStringList());
}

void TestExitStatus::boxAnswersWithError() {
    for (const bool json : {false, true}) {
        // Every request, the identification's included, gets a 2002 reply.
        QVERIFY(m_host.simulator()->addFault(u"*=error:card busy"_qs, false));
        const Run run = m_cli.run(argumentsFor(m_boxPort, json), "homenet-pass\n");
        checkFailure(run, json, 4, 2002);
        if (QTest::currentTestFailed())
            return;
        // The fault's own text has to reach stderr unchanged and end the line.
        QVERIFY2(run.err.contains("error 2002: card busy\n"), run.err.constData());
    }
    QCOMPARE(filesBelow(m_work->path()), QStringList());
}

void TestExitStatus::silentBox() {
    const auto found = m_silentRuns.constFind(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(found != m_silentRuns.constEnd());
    checkFailure(found->first, false, 3, -2);
    checkFailure(found->second, true, 3, -2);
    // The limit given to the process, not the command's own.
    QVERIFY2(found->first.err.contains("(no data for 1 s)"), found->first.err.constData());
}

void TestExitStatus::badSilenceLimit_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("not a number") << u"soon"_qs;
    QTest::newRow("zero") << u"0"_qs;
    QTest::newRow("negative") << u"-5"_qs;
}

void TestExitStatus::badSilenceLimit() {
    QFETCH(QString, value);
    CliProcess cli;
    cli.setVariable(u"ZUNO_LINK_SILENCE_MS"_qs, value);
    const Run run = cli.run({u"--box"_qs, u"127.0.0.1:%1"_qs.arg(m_boxPort), u"battery"_qs});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("ZUNO_LINK_SILENCE_MS"), run.err.constData());
    QVERIFY(m_host.simulator()->requestLog().isEmpty());
}

// These rows need no box: they use the demo camera or, for exif, just a file path.
void TestExitStatus::localFailures_data() {
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("exif of a missing file") << QStringList{u"exif"_qs, u"@/missing.jpg"_qs};
    QTest::newRow("thumbnail into an unwritable place") << QStringList{
        u"--demo"_qs, u"thumb"_qs, QString::fromLatin1(kEntry), u"-o"_qs, u"@/a-file/thumb.jpg"_qs};
    QTest::newRow("download into an unwritable place") << QStringList{
        u"--demo"_qs, u"download"_qs, QString::fromLatin1(kEntry), u"-o"_qs, u"@/a-file/files"_qs};
    QTest::newRow("live view into an unwritable place") << QStringList{
        u"--demo"_qs, u"liveview"_qs, u"--frames"_qs, u"1"_qs, u"-o"_qs, u"@/a-file/frames"_qs};
    QTest::newRow("unknown demo camera") << QStringList{u"--demo=leica"_qs, u"detect"_qs};
}

void TestExitStatus::localFailures() {
    QFETCH(QStringList, arguments);
    // A plain file where the rows' paths need a folder. Nothing can be created below "a-file",
    // whatever rights the user running the test has.
    QFile blocker(m_work->filePath(u"a-file"_qs));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    arguments.replaceInStrings(u"@"_qs, m_work->path());
    for (const bool json : {false, true}) {
        const Run run = m_cli.run(json ? QStringList{u"--json"_qs} + arguments : arguments);
        checkFailure(run, json, 1, std::nullopt);
        if (QTest::currentTestFailed())
            return;
    }
    // The blocker must be the only file left, which also shows that no partial output was written
    // elsewhere in the folder.
    QCOMPARE(filesBelow(m_work->path()), QStringList{u"a-file"_qs});
}

// The reply has the success code 2001 and its stated length of 2 matches the two bytes. The byte
// 0xff never occurs in UTF-8, so the failure arises while reading the name and counts as a local
// one: status 1 and no code.
void TestExitStatus::unreadableNetworkName() {
    // Not UTF-8: the box answered, but names no network one could join.
    m_host.simulator()->setRawReply(u"1104"_qs,
                                    WireFormat::encodeHeaderField("2001,2,0") + "\xff\xfe");
    for (const bool json : {false, true}) {
        QStringList arguments{u"--box"_qs, u"127.0.0.1:%1"_qs.arg(m_boxPort), u"network"_qs};
        if (json)
            arguments.prepend(u"--json"_qs);
        checkFailure(m_cli.run(arguments), json, 1, std::nullopt);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestExitStatus::drippingBoxMeetsTheDeadline() {
    // One byte every 3 s never trips the silence limit; the deadline (cut to
    // 1 s here) ends each command all the same, files left unwritten.
    QVERIFY(m_host.simulator()->addFault(u"*=drip:3000"_qs, false));
    CliProcess cli;
    cli.setVariable(u"ZUNO_EXCHANGE_DEADLINE_MS"_qs, u"1000"_qs);
    const QStringList names{u"detect"_qs,   u"get"_qs,      u"ls"_qs,     u"download -o"_qs,
                            u"liveview"_qs, u"networks"_qs, u"capture"_qs};
    QList<QStringList> runs;
    for (const CommandCase& command : commandCases()) {
        if (!names.contains(QString::fromLatin1(command.name)))
            continue;
        QStringList arguments = command.arguments;
        arguments.replaceInStrings(u"@"_qs, m_work->path());
        runs << QStringList{u"--box"_qs, u"127.0.0.1:%1"_qs.arg(m_boxPort)} + arguments;
    }
    runs << QStringList{u"--box"_qs, u"127.0.0.1:%1"_qs.arg(m_boxPort), u"firmware-update"_qs,
                        u"--countdown"_qs, u"0"_qs};
    QCOMPARE(runs.size(), names.size() + 1);
    // Together: the box serves one at a time, but each deadline runs from its
    // own connection, so they end together too.
    QList<Run> results = cli.runTogether(runs);
    // The firmware flow reports its failure as its own (not as a link error)
    // for now, so only its text and a failing status are checked.
    const Run firmware = results.takeLast();
    QVERIFY2(firmware.exitCode != 0 && firmware.err.contains("The box took too long"),
             firmware.err.constData());
    for (qsizetype i = 0; i < results.size(); ++i) {
        checkFailure(results[i], false, 3, -8);
        if (QTest::currentTestFailed()) {
            qWarning() << "command:" << runs[i];
            return;
        }
        QVERIFY2(results[i].err.contains("The box took too long"), results[i].err.constData());
    }
    QCOMPARE(filesBelow(m_work->path()), QStringList());
}

QTEST_GUILESS_MAIN(TestExitStatus)
#include "tst_exitstatus.moc"
