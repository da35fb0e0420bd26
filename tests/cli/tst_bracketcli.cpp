/*
 * Runs zuno-cli's bracket command against a simulated box and compares two views of each series:
 * what the program prints and returns, and which requests the box logged. In that log 1004 sets a
 * value and 1006 releases the shutter, so a complete series is a chain of set and release pairs
 * with one last set that restores the start value. One box serves all tests and is reset before
 * each, which the exact log comparisons rely on. Exit codes here are 0 for a finished run, 1 for a
 * series that fell short, 2 for refused values and 4 for a download the box refused.
 */
#include "CliProcess.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// zuno-cli's bracket command against a simulated box, run as a separate
// process; the box's log shows what was sent.
class TestBracketCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void seriesPrintsEachShotAndRestores();
    void jsonSeriesOnNikonIso();
    void downloadSavesEveryShot();
    void failedDownloadDoesNotStopTheRest();
    void downloadTakesOnlyTheSeriesFiles();
    void shotWithoutPictureFails();
    void cameraValueOutsideTheListStartsInTheMiddle();
    void badValuesSendNothing_data();
    void badValuesSendNothing();
    void valuesTheCameraDoesNotOfferSetNothing_data();
    void valuesTheCameraDoesNotOfferSetNothing();
    void interruptStopsAndRestores();

private:
    // Goes in front of the command. The port is read at each call, so use it after initTestCase()
    // has started the box.
    QStringList box() const { return {u"--box"_s, u"127.0.0.1:%1"_s.arg(m_box.port())}; }
    // The set and release requests, in order.
    QStringList series() const { return m_box.loggedRequestsWithCodes({u"1004"_s, u"1006"_s}); }
    // Asks through a further zuno-cli run, so it shows what the box reports to a client once the
    // series is over. A failed read gives an empty string, which matches no expected aperture.
    QString currentAperture() const {
        const CliProcess::Run read = m_cli.runJsonAgainst(m_box.port(), {u"get"_s, u"4002"_s});
        return read.json().value(u"current"_s).toString();
    }

    SimulatedBox m_box;
    CliProcess m_cli;
};

void TestBracketCli::initTestCase() {
    isolateUserStores();
    // A failure in initTestCase() skips all the tests, which could do nothing without the box.
    QVERIFY(m_box.start());
}

// QTest calls this before each test function and again before each data row.
void TestBracketCli::init() {
    m_box.reset();
}

// Follows one series from start to end. The list goes in third stops, so 2/3 is two entries: from
// 8 (entry 7) the series goes up to entry 9 and then down to entry 5.
void TestBracketCli::seriesPrintsEachShotAndRestores() {
    // The demo camera's apertures: 3.5 4 4.5 5 5.6 6.3 7.1 8 ... (entry = position).
    const CliProcess::Run run =
        m_cli.run(box() + QStringList{u"bracket"_s, u"aperture"_s, u"--step"_s, u"2/3"_s,
                                      u"--shots"_s, u"3"_s, u"--start"_s, u"8"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), u"shot 1 of 3: 8 (entry 7)\n"
                                         u"shot 2 of 3: 10 (entry 9)\n"
                                         u"shot 3 of 3: 6.3 (entry 5)\n"
                                         u"completed: 3 of 3 shots taken\n"
                                         u"start value 8 restored\n"_s);
    // Three pairs of set and release, then a seventh request that puts entry 7 back without
    // another release.
    QCOMPARE(series(),
             (QStringList{u"1004:aperture=7"_s, u"1006:0"_s, u"1004:aperture=9"_s, u"1006:0"_s,
                          u"1004:aperture=5"_s, u"1006:0"_s, u"1004:aperture=7"_s}));
    // The value left behind is the one given with --start, not the 5.6 the camera has in the tests
    // that pass no --start.
    QCOMPARE(currentAperture(), u"8"_s);
}

void TestBracketCli::jsonSeriesOnNikonIso() {
    // Second reset after the one in init(), this time to a Nikon camera.
    m_box.reset(u"nikon"_s);
    const CliProcess::Run run = m_cli.runJsonAgainst(
        m_box.port(), {u"bracket"_s, u"iso"_s, u"--step"_s, u"1"_s, u"--shots"_s, u"3"_s});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = run.json();
    QCOMPARE(json.value(u"ended"_s).toString(), u"completed"_s);
    QCOMPARE(json.value(u"taken"_s).toInt(), 3);
    QVERIFY(json.value(u"restored"_s).toBool());
    const QJsonArray shots = json.value(u"shots"_s).toArray();
    QCOMPARE(shots.size(), 3);
    // Whole stops of a third-stop list: three entries apart.
    const auto first = shots[0].toObject().value(u"index"_s).toInteger();
    QCOMPARE(shots[1].toObject().value(u"index"_s).toInteger(), first + 3);
    QCOMPARE(shots[2].toObject().value(u"index"_s).toInteger(), first - 3);
    // Automatic ISO off before every Nikon ISO shot.
    const QStringList sent = series();
    // The slice begins one request before the first ISO set and so covers the first shot:
    // automatic ISO off, the value, the release. The index comes from the program's own JSON, so
    // the test does not depend on where the camera's ISO stood.
    QCOMPARE(sent.mid(sent.indexOf(u"1004:iso=%1"_s.arg(first)) - 1, 3),
             (QStringList{u"1004:autoiso=1"_s, u"1004:iso=%1"_s.arg(first), u"1006:0"_s}));
    // The last request restores the start value and is not followed by a release.
    QCOMPARE(sent.last(), u"1004:iso=%1"_s.arg(first));
}

void TestBracketCli::downloadSavesEveryShot() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Without --start the series begins at the camera's own 5.6 (entry 4); a whole stop is three
    // entries, so the other two shots use entries 7 and 1.
    const CliProcess::Run run =
        m_cli.runJsonAgainst(m_box.port(), {u"bracket"_s, u"aperture"_s, u"--step"_s, u"1"_s,
                                            u"--shots"_s, u"3"_s, u"--download"_s, folder.path()});
    QCOMPARE(run.exitCode, 0);
    const QJsonArray saved = run.json().value(u"saved"_s).toArray();
    QCOMPARE(saved.size(), 3);
    for (const QJsonValue& path : saved) {
        QVERIFY(path.toString().startsWith(folder.path()));
        // The size of a file that does not exist is 0, so this checks that it is there as well.
        QVERIFY(QFileInfo(path.toString()).size() > 0);
    }
    // The downloads come after the series: no fetch between its exchanges.
    const QStringList log = m_box.loggedRequests();
    // Entry 4 is set twice, for the first shot and for the restore. The last of the two marks the
    // end of the series, and between them the loop accepts nothing but sets and releases.
    const auto lastSet = log.lastIndexOf(u"1004:aperture=4"_s);
    QVERIFY(lastSet > 0);
    for (qsizetype i = log.indexOf(u"1004:aperture=4"_s); i < lastSet; ++i)
        QVERIFY2(log[i].startsWith(u"1004"_s) || log[i].startsWith(u"1006"_s), qPrintable(log[i]));
}

void TestBracketCli::failedDownloadDoesNotStopTheRest() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The box refuses the first of the three files once.
    QVERIFY(m_box.box()->addFault(u"1013=error:Busy"_s, true));
    const CliProcess::Run run =
        m_cli.run(box() + QStringList{u"bracket"_s, u"aperture"_s, u"--step"_s, u"1"_s,
                                      u"--shots"_s, u"3"_s, u"--download"_s, folder.path()});
    // The series itself was completed; the code reports the download that the box refused.
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains("error 2002: Busy"), run.err.constData());
    QVERIFY2(run.out.contains("completed: 3 of 3 shots taken\n"), run.out.constData());
    QVERIFY2(run.out.contains("\nnot saved "), run.out.constData());
    QVERIFY2(run.out.contains("\ndownloads failed: 2 of 3 files saved"), run.out.constData());
    // The leading line break keeps "not saved" lines out of the count, since there "saved" does
    // not start the line.
    QCOMPARE(run.out.count("\nsaved "), 2);
    // One fetch for each of the three files: the refused one is not tried again, and the others
    // are still asked for.
    QCOMPARE(m_box.loggedRequests().filter(QRegularExpression(u"^1013"_s)).size(), 3);
    // Hidden files are listed too, so a partial file left under a dot name would break the count.
    const QFileInfoList files = QDir(folder.path()).entryInfoList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 2);
    for (const QFileInfo& file : files)
        QVERIFY(file.size() > 0);
}

void TestBracketCli::downloadTakesOnlyTheSeriesFiles() {
    // A job the box just reported ended; its frame waits on the card.
    QVERIFY(m_cli.runOneFrameJob(m_box.port()));
    // The job's picture has to be waiting on the card before the series starts, or there would be
    // nothing for the series to leave out.
    QTRY_VERIFY_WITH_TIMEOUT(m_box.filesWaiting(), 10000);
    // Remembers how long the log is by now, so that the requests of the job can be cut off further
    // down.
    const QStringList before = m_box.loggedRequests();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const CliProcess::Run run =
        m_cli.runJsonAgainst(m_box.port(), {u"bracket"_s, u"aperture"_s, u"--step"_s, u"1"_s,
                                            u"--shots"_s, u"3"_s, u"--download"_s, folder.path()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QJsonObject json = run.json();
    QCOMPARE(json.value(u"ended"_s).toString(), u"completed"_s);
    QCOMPARE(json.value(u"taken"_s).toInt(), 3);
    // Each shot has its own picture, in shooting order; the job's frame
    // (the card's fourth picture) is none of them.
    const QJsonArray shots = json.value(u"shots"_s).toArray();
    QCOMPARE(shots.size(), 3);
    QStringList names;
    for (const QJsonValue& shot : shots) {
        const QJsonArray files = shot.toObject().value(u"files"_s).toArray();
        QCOMPARE(files.size(), 1);
        // An entry holds several fields separated by commas; the last one is the path on the card,
        // of which the name is kept.
        names << QFileInfo(files[0].toString().section(u',', -1)).fileName();
    }
    // The numbers start at 5 because IMG_0004 belongs to the job.
    QCOMPARE(names, (QStringList{u"IMG_0005.JPG"_s, u"IMG_0006.JPG"_s, u"IMG_0007.JPG"_s}));
    QStringList saved;
    for (const QJsonValue& path : json.value(u"saved"_s).toArray())
        saved << QFileInfo(path.toString()).fileName();
    QCOMPARE(saved, names);
    // entryList() sorts by name, which for these numbers is also the shooting order. An exact
    // match shows that the job's picture was not saved along with them.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), names);
    // The announcements are fetched (and set aside) before the first release.
    const QStringList log = m_box.loggedRequests().mid(before.size());
    const auto firstRelease = log.indexOf(u"1006:0"_s);
    // Above 0 means both that a release was found and that something was sent before it.
    QVERIFY(firstRelease > 0);
    QVERIFY(log.first(firstRelease).contains(u"1027"_s));
}

// A picture that never arrives fails the series, while the two that did arrive are still saved.
void TestBracketCli::shotWithoutPictureFails() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The camera takes the third release but writes nothing.
    m_box.dropFilesOfRelease(3);
    // --wait 2 limits how long the program waits for the missing picture, and the message has to
    // name that same time.
    const CliProcess::Run run = m_cli.run(
        box() + QStringList{u"bracket"_s, u"aperture"_s, u"--step"_s, u"1"_s, u"--shots"_s, u"3"_s,
                            u"--download"_s, folder.path(), u"--wait"_s, u"2"_s});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains("failed: 2 of 3 shots taken\n"
                              "no picture came from the camera for shot 3 of 3 within 2 s\n"),
             run.out.constData());
    QCOMPARE(run.out.count("\nsaved "), 2);
    // No download was refused here, so the summary used for failed downloads must not appear.
    QVERIFY2(!run.out.contains("downloads failed"), run.out.constData());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

void TestBracketCli::cameraValueOutsideTheListStartsInTheMiddle() {
    // Shutter on "bulb" (entry 0), which no series can step from.
    QCOMPARE(m_cli.run(box() + QStringList{u"set"_s, u"5003"_s, u"0"_s}).exitCode, 0);
    const CliProcess::Run run = m_cli.run(
        box() + QStringList{u"bracket"_s, u"shutter"_s, u"--step"_s, u"1"_s, u"--shots"_s, u"3"_s});
    QVERIFY2(run.exitCode == 0, run.out + run.err);
    const QList<QByteArray> lines = run.out.split('\n');
    QVERIFY2(lines[0].startsWith("the camera's shutter bulb is not in the list: the series "
                                 "starts from its middle, "),
             run.out.constData());
    // The value is taken from the end of the message and not written down here, so the test holds
    // whatever list the camera offers.
    const QByteArray middle = lines[0].mid(lines[0].lastIndexOf(' ') + 1);
    // The blank after the value stops a shorter one from matching the beginning of a longer one,
    // as 1/6 would match 1/60.
    QVERIFY2(lines[1].startsWith("shot 1 of 3: " + middle + " "), run.out.constData());
    QVERIFY2(run.out.contains("completed: 3 of 3 shots taken\n"), run.out.constData());
}

// These mistakes can be seen from the arguments alone, without knowing the camera's list. Each row
// has one thing wrong, so `reason` can belong to nothing else.
void TestBracketCli::badValuesSendNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    QTest::newRow("step not a step label")
        << QStringList{u"aperture"_s, u"--step"_s, u"1/5"_s, u"--shots"_s, u"3"_s}
        << u"--step must be one of"_s;
    QTest::newRow("step with the sign")
        << QStringList{u"aperture"_s, u"--step"_s, u"±1"_s, u"--shots"_s, u"3"_s}
        << u"--step must be one of"_s;
    // Shots beyond the first come in pairs, one above and one below the start value, so the total
    // has to be odd.
    QTest::newRow("even shots") << QStringList{u"aperture"_s, u"--step"_s, u"1"_s, u"--shots"_s,
                                               u"4"_s}
                                << u"odd number"_s;
    QTest::newRow("unknown property")
        << QStringList{u"focus"_s, u"--step"_s, u"1"_s, u"--shots"_s, u"3"_s}
        << u"aperture, shutter, iso or exposure"_s;
    QTest::newRow("no shots") << QStringList{u"iso"_s, u"--step"_s, u"1"_s}
                              << u"needs --step STEP and --shots N"_s;
    QTest::newRow("wait without download")
        << QStringList{u"iso"_s, u"--step"_s, u"1"_s, u"--shots"_s, u"3"_s, u"--wait"_s, u"5"_s}
        << u"--wait goes with --download DIR"_s;
    // The folder is only there to make --wait allowed; the command is refused before anything is
    // saved.
    QTest::newRow("wait of no time")
        << QStringList{u"iso"_s,        u"--step"_s, u"1"_s,      u"--shots"_s, u"3"_s,
                       u"--download"_s, u"/tmp"_s,   u"--wait"_s, u"0"_s}
        << u"--wait must be a number of seconds"_s;
}

void TestBracketCli::badValuesSendNothing() {
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const CliProcess::Run run = m_cli.run(box() + QStringList{u"bracket"_s} + args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(QString::fromUtf8(run.err).contains(reason), run.err.constData());
    QVERIFY(run.out.isEmpty());
    // Looks at the whole log, not just series(): not even a read may reach the box.
    QVERIFY(m_box.loggedRequests().isEmpty());
}

// These rows are well formed and can be refused only against the values the camera offers.
void TestBracketCli::valuesTheCameraDoesNotOfferSetNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    // Half a stop would be one and a half entries of this list, so no entry lies there.
    QTest::newRow("half stops on a third-stop list")
        << QStringList{u"aperture"_s, u"--step"_s, u"1/2"_s, u"--shots"_s, u"3"_s}
        << u"not offered for Aperture"_s;
    // Seven shots reach three stops to either side, nine entries, but there are only four below
    // the camera's 5.6 (entry 4).
    QTest::newRow("more shots than fit")
        << QStringList{u"aperture"_s, u"--step"_s, u"1"_s, u"--shots"_s, u"7"_s}
        << u"does not fit"_s;
    // A single shot fits from any entry, which leaves the start value as the one thing to refuse.
    QTest::newRow("start not in the list")
        << QStringList{u"aperture"_s, u"--step"_s,  u"1"_s,   u"--shots"_s,
                       u"1"_s,        u"--start"_s, u"f/99"_s}
        << u"--start must be one of"_s;
}

void TestBracketCli::valuesTheCameraDoesNotOfferSetNothing() {
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const CliProcess::Run run = m_cli.run(box() + QStringList{u"bracket"_s} + args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(QString::fromUtf8(run.err).contains(reason), run.err.constData());
    // Reading the list may leave other requests in the log; what must be absent is a set or a
    // release.
    QVERIFY(series().isEmpty());
}

// Nine shots in third stops around entry 4 would use entries 0 to 8, which leaves plenty of the
// series to cut short after the second shot.
void TestBracketCli::interruptStopsAndRestores() {
    // Slow releases keep the series under way while the signal arrives.
    m_box.box()->addFault(u"1006"_s, FaultPlan::Fault{FaultPlan::Kind::Drip, u"40"_s, false});
    const std::unique_ptr<QProcess> started =
        m_cli.start(box() + QStringList{u"bracket"_s, u"aperture"_s, u"--step"_s, u"1/3"_s,
                                        u"--shots"_s, u"9"_s});
    QProcess& process = *started;
    // The signal needs a process id, which exists only once the process has started.
    QVERIFY(process.waitForStarted());
    QByteArray out;
    QVERIFY(CliProcess::waitForOutput(process, out, "shot 2 of 9", 30000));
    // waitForOutput() also returns true when the process has ended, so this makes sure there is
    // still one to interrupt.
    QCOMPARE(process.state(), QProcess::Running);
    QVERIFY(CliProcess::interrupt(process));
    QVERIFY(process.waitForFinished(30000));
    // A normal exit shows that the program handled SIGINT itself and was not killed by it;
    // otherwise it could not have restored the value.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // Adds what was printed after the last read, which includes the closing lines checked next.
    out += process.readAllStandardOutput();
    const QString text = QString::fromUtf8(out);
    QVERIFY2(text.contains(u"cancelled: 2 of 9 shots taken (stopped by Ctrl+C)\n"
                           u"start value 5.6 restored\n"_s),
             qPrintable(text));
    const QStringList sent = series();
    // Two releases for two shots reported as taken: none was sent after the signal.
    QCOMPARE(sent.count(u"1006:0"_s), 2);
    // Entry 4 is 5.6, the value the camera had before the series.
    QCOMPARE(sent.last(), u"1004:aperture=4"_s);
    m_box.box()->clearFaults();
    QCOMPARE(currentAperture(), u"5.6"_s);
}

QTEST_GUILESS_MAIN(TestBracketCli)
#include "tst_bracketcli.moc"
