// The firmware update flow against the simulated box: which requests go out
// for each version, the file checks before any of them, the countdown, and
// "complete" only once the restarted box reports the new version.
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "core/BoxActivity.h"
#include "core/FirmwareUpdateFlow.h"
#include "core/FirmwareVersion.h"
#include "link/runner/SocketSemaphore.h"
#include "sim/FaultPlan.h"
#include "sim/FirmwareState.h"

#include <QSignalSpy>
#include <QTest>

using Outcome = FirmwareUpdateFlow::Outcome;
// Runs whole firmware updates against a simulated box and compares the outcome with the requests
// in the box's log. Two clocks are driven by hand: m_clock paces the flow's countdown and pauses,
// while the box's own clock decides when its restart is over. init() resets the box before each
// test row, run() starts a flow and steps the clocks until it finishes, and codes() turns the log
// into short request codes. The stored defaults, the activity flag and the link's queue are
// process-wide, so a test must leave them settled for the next.
Q_DECLARE_METATYPE(FirmwareUpdateFlow::Outcome)

class TestFirmwareFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void byVersion_data();
    void byVersion();
    void notUpdatedUntilTheBoxRestarts();
    void refusedFilesSendNothing_data();
    void refusedFilesSendNothing();
    void failures_data();
    void failures();
    void oneUpdateAtATime();

private:
    // Runs the flow; the box's clock jumps past its restart once the
    // countdown begins unless `restart` is false.
    Outcome run(FirmwareUpdateFlow& flow, const FirmwareUpdateFlow::Files& files,
                bool restart = true);
    QStringList codes() const;

    SimulatedBox m_box;
    // The flow's countdown and retry pauses pass as soon as they are asked for.
    ManualClock m_clock;
};

// A finished update writes the new version into ZUNODefaults, so the stores are isolated before
// anything else happens.
void TestFirmwareFlow::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start(u"nocamera"_qs));
}

void TestFirmwareFlow::init() {
    m_box.reset(u"nocamera"_qs);
    // With a manual clock the box's restart ends only when a test advances the clock, which lets a
    // test hold the box in its old version for as long as it needs.
    m_box.box()->clock().setManual(true);
}

void TestFirmwareFlow::cleanup() {
    m_box.box()->clock().setManual(false);
}

QStringList TestFirmwareFlow::codes() const {
    QStringList out;
    for (const auto& request : m_box.box()->requestLog()) {
        // The code is the header's first comma-separated field. The header is cut there because
        // the tests compare which requests went out, not their arguments.
        QString code = QString::fromLatin1(request.header).section(u',', 0, 0).trimmed();
        if (code == u"1029"_qs) // which build's MD5 file went out
            code += request.content.contains("Firmware_AD") ? u":AD"_qs : u":standard"_qs;
        out << code;
    }
    return out;
}

// Starts the flow and processes events until it reports an outcome. Failed is also returned when
// start() refuses or nothing ends within 20 seconds, so tests that expect Failed compare the
// requests and the failure text too.
Outcome TestFirmwareFlow::run(FirmwareUpdateFlow& flow, const FirmwareUpdateFlow::Files& files,
                              bool restart) {
    std::optional<Outcome> outcome;
    // Connected before start(), so that an outcome reported while start() still runs is not lost.
    // The handlers hold references to locals of run() and stay connected, so a flow gets one run()
    // and must not signal again after it.
    connect(&flow, &FirmwareUpdateFlow::finished, this, [&](Outcome o) { outcome = o; });
    connect(&flow, &FirmwareUpdateFlow::stateChanged, this, [&](FirmwareUpdateFlow::State state) {
        if (state == FirmwareUpdateFlow::State::CountingDown && restart)
            m_box.box()->clock().advance(FirmwareState::kAdRestartMs);
    });
    if (!flow.start(files))
        return Outcome::Failed;
    const bool ended = QTest::qWaitFor(
        [&] {
            // Jumps straight to the next due time until nothing is pending, which a negative value
            // tells. Timers set by a handler are picked up in the same loop, so a countdown of 150
            // seconds passes at once. Replies from the box arrive between calls of this predicate,
            // while qWaitFor processes events.
            for (qint64 due; (due = m_clock.nextDueMs()) >= 0;)
                m_clock.advance(due - m_clock.nowMs());
            return outcome.has_value();
        },
        20000);
    if (!ended)
        return Outcome::Failed;
    return *outcome;
}

void TestFirmwareFlow::byVersion_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("countdown");
    QTest::addColumn<bool>("checked");

    // Reads the version, asks the device version, sends the MD5 file, sends the image, and after
    // the countdown reads the version again: the closing 1018 is what proves the update.
    QTest::newRow("2.51, standard device")
        << "2.51"
        << "2" << QStringList{"1018", "1047", "1029:standard", "1019", "1018"} << 150 << true;
    // 2.49 is the lowest version in this table that still leads to the device question; the answer
    // "3" switches both the MD5 file and the countdown to AD.
    QTest::newRow("2.49, AD device")
        << "2.49"
        << "3" << QStringList{"1018", "1047", "1029:AD", "1019", "1018"} << 300 << true;
    // The box would answer 2, but 1047 is missing from the list because the standard build is
    // taken without asking.
    QTest::newRow("2.48: MD5 check without device version")
        << "2.48"
        << "2" << QStringList{"1018", "1029:standard", "1019", "1018"} << 150 << true;
    QTest::newRow("1.41") << "1.41"
                          << "1" << QStringList{"1018", "1029:standard", "1019", "1018"} << 150
                          << true;
    // Neither 1047 nor 1029 goes out at this version, which is why md5Checked() has to stay false.
    QTest::newRow("1.4: the image alone")
        << "1.4"
        << "1" << QStringList{"1018", "1019", "1018"} << 150 << false;
}

void TestFirmwareFlow::byVersion() {
    QFETCH(QString, version);
    QFETCH(QString, device);
    QFETCH(QStringList, requests);
    QFETCH(int, countdown);
    QFETCH(bool, checked);
    m_box.box()->setFirmware({version, device});
    // A stale stored version must not steer the flow: the box is asked.
    ZUNODefaults::setFirmWareVersion(QString());

    // The activity object is shared by the whole process, so the spy is set up before the flow
    // exists and sees both changes of the flag.
    QSignalSpy uploading(&BoxActivity::sharedInstance(), &BoxActivity::firmwareUploadingChanged);
    FirmwareUpdateFlow flow(nullptr, m_clock);
    QSignalSpy ticks(&flow, &FirmwareUpdateFlow::countdownTicked);
    QCOMPARE(run(flow, FirmwareUpdateFlow::bundledFiles()), Outcome::Complete);
    QCOMPARE(codes(), requests);
    QCOMPARE(flow.md5Checked(), checked);
    QCOMPARE(flow.versionBefore(), version);
    QCOMPARE(flow.versionAfter(), u"2.600"_qs);
    // The stored version was cleared above, so this value can only have been written during the
    // run.
    QCOMPARE(ZUNODefaults::firmWareVersion(), u"2.600"_qs);
    // Every whole second from the start down to 0, as integers.
    QCOMPARE(ticks.size(), countdown + 1);
    // Both ends count: a countdown of 150 ticks 151 times, from 150 down to 0.
    QCOMPARE(ticks.first().at(0).toInt(), countdown);
    QCOMPARE(ticks.last().at(0).toInt(), 0);
    // The poll and live view pause for the upload only.
    QCOMPARE(uploading.size(), 2);
    QCOMPARE(uploading.at(0).at(0).toBool(), true);
    QCOMPARE(uploading.at(1).at(0).toBool(), false);
    QVERIFY(!BoxActivity::sharedInstance().isFirmwareUploading());
}

// With `restart` false the box's clock stands still, so the final read still returns 2.51. The
// upload itself went through, hence the outcome NotUpdated instead of Failed, although the state
// ends as Failed.
void TestFirmwareFlow::notUpdatedUntilTheBoxRestarts() {
    m_box.box()->setFirmware({u"2.51"_qs, u"2"_qs});
    FirmwareUpdateFlow flow(nullptr, m_clock);
    // The box has not finished its restart when the countdown ends.
    QCOMPARE(run(flow, FirmwareUpdateFlow::bundledFiles(), false), Outcome::NotUpdated);
    QCOMPARE(flow.versionAfter(), u"2.51"_qs);
    QCOMPARE(flow.state(), FirmwareUpdateFlow::State::Failed);
}

void TestFirmwareFlow::refusedFilesSendNothing_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("anythingSent");
    using K = FirmwareFileProblem::Kind;
    QTest::newRow("damaged image") << int(K::Md5Mismatch) << "Firmware.bin" << false;
    QTest::newRow("missing MD5 file") << int(K::Missing) << "Firmware.md5" << false;
    QTest::newRow("empty image") << int(K::Empty) << "Firmware.bin" << false;
    // Only the version reads go out when the box takes a build not given.
    QTest::newRow("AD box, AD build not given") << int(K::NoBuild) << "Firmware_AD" << true;
}

void TestFirmwareFlow::refusedFilesSendNothing() {
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(bool, anythingSent);
    using K = FirmwareFileProblem::Kind;
    // The box is an AD device while three of the rows spoil the standard pair. These are refused
    // all the same, before a request goes out, so the check covers each given pair and not just
    // the one the box would take.
    m_box.box()->setFirmware({u"2.51"_qs, u"3"_qs});
    FirmwareUpdateFlow::Files files = FirmwareUpdateFlow::bundledFiles();
    switch (K(kind)) {
    case K::Md5Mismatch:
        // One extra byte leaves the image present and not empty, so only the digest can give it
        // away.
        files.standard->image->append('x');
        break;
    case K::Missing:
        files.standard->md5.reset();
        break;
    case K::Empty:
        // Assigning an empty array keeps the optional filled, which means Empty; reset(), as for
        // the MD5 file above, means Missing.
        files.standard->image = QByteArray();
        break;
    default:
        // Here the whole pair is absent. That cannot be judged before the box has named its
        // device, so 1018 and 1047 go out first, and the problem names the build instead of a
        // file.
        files.ad.reset();
        break;
    }
    FirmwareUpdateFlow flow(nullptr, m_clock);
    QCOMPARE(run(flow, files), Outcome::Refused);
    QCOMPARE(int(flow.fileProblem().kind), kind);
    QCOMPARE(flow.fileProblem().file, file);
    const QStringList sent = anythingSent ? QStringList{"1018", "1047"} : QStringList();
    QCOMPARE(codes(), sent);
}

void TestFirmwareFlow::failures_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("fault"); // CODE=KIND[:ARG], once
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("text");

    // The list ends with 1019: after a failed upload there is no countdown and no second version
    // read. The box's own words become the failure text.
    QTest::newRow("failed upload")
        << "2.51"
        << "2"
        << "1019=error:Flash write failed" << int(Outcome::Failed)
        << QStringList{"1018", "1047", "1029:standard", "1019"} << "Flash write failed";
    // A refused MD5 file must stop the update before the image is sent, so 1019 is missing.
    QTest::newRow("MD5 check refused")
        << "2.51"
        << "2"
        << "1029=error:Bad MD5 file" << int(Outcome::Failed)
        << QStringList{"1018", "1047", "1029:standard"} << "Bad MD5 file";
    // "7" is well formed but belongs to no build, so the text says unknown; malformed answers get
    // the "cannot be read" message of the rows below.
    QTest::newRow("unknown device version")
        << "2.51"
        << "7"
        << "" << int(Outcome::Failed) << QStringList{"1018", "1047"}
        << "unknown device version \"7\"";
    QTest::newRow("device version 33") << "2.51"
                                       << "33"
                                       << "" << int(Outcome::Failed) << QStringList{"1018", "1047"}
                                       << "unknown device version \"33\"";
    // Versions no build may be chosen from: nothing goes out after the reads.
    const QString unreadable = u"The box reports a firmware version that cannot be read: "_qs;
    // Some of these would pass as numbers if parsed loosely: 1e0 is 1, which is below 1.4, where
    // the image goes out unchecked. Readability therefore has to be tested before the thresholds.
    // The last field is the text as displayed, with control characters escaped.
    const struct {
        const char* row;
        QString version;
        QString device;
        QString shown;
    } odd[] = {
        {"nan", u"nan"_qs, u"2"_qs, u"nan"_qs},
        {"inf", u"inf"_qs, u"2"_qs, u"inf"_qs},
        {"negative", u"-5"_qs, u"2"_qs, u"-5"_qs},
        {"exponent", u"1e0"_qs, u"2"_qs, u"1e0"_qs},
        {"escape sequence", u"\x1b[2J1.2"_qs, u"2"_qs, u"\\x1b[2J1.2"_qs},
        {"trailing text", u"2.5b"_qs, u"2"_qs, u"2.5b"_qs},
        {"leading blank", u" 1.2"_qs, u"2"_qs, u" 1.2"_qs},
        {"device 3abc", u"2.51"_qs, u"3abc"_qs, u"3abc"_qs},
        {"device with a blank", u"2.51"_qs, u" 3"_qs, u" 3"_qs},
        {"device 2.1", u"2.51"_qs, u"2.1"_qs, u"2.1"_qs},
        {"device empty", u"2.51"_qs, u""_qs, u""_qs},
        {"device escape", u"2.51"_qs, u"3\x1b[0m"_qs, u"3\\x1b[0m"_qs},
    };
    for (const auto& row : odd) {
        // The expected requests follow from which answer is odd. An unreadable version such as
        // "2.5b" ends the run after 1018; with a readable "2.51" the flow goes on to 1047 and
        // fails on the device answer.
        const QStringList requests = FirmwareVersion::isReadable(row.version)
                                         ? QStringList{"1018", "1047"}
                                         : QStringList{"1018"};
        QTest::newRow(row.row) << row.version << row.device << "" << int(Outcome::Failed)
                               << requests << unreadable + row.shown;
    }
    QTest::newRow("version unreadable")
        << "2.51"
        << "2"
        << "1018=error:busy" << int(Outcome::Failed) << QStringList{"1018"} << "busy";
    // The box already reports the carried version, so one read settles it and the failure text
    // stays empty.
    QTest::newRow("up to date") << "2.600"
                                << "2"
                                << "" << int(Outcome::UpToDate) << QStringList{"1018"} << "";
}

void TestFirmwareFlow::failures() {
    QFETCH(QString, version);
    QFETCH(QString, device);
    QFETCH(QString, fault);
    QFETCH(int, outcome);
    QFETCH(QStringList, requests);
    QFETCH(QString, text);
    m_box.box()->setFirmware({version, device});
    // The fault is added after init() has reset the box, and the check on the result makes a
    // misspelt fault fail the test instead of passing unnoticed.
    if (!fault.isEmpty())
        QVERIFY(m_box.box()->addFault(fault, true));
    FirmwareUpdateFlow flow(nullptr, m_clock);
    QCOMPARE(int(run(flow, FirmwareUpdateFlow::bundledFiles())), outcome);
    QCOMPARE(codes(), requests);
    QCOMPARE(flow.failureText(), text);
    // The link's error is kept only when an exchange failed.
    QCOMPARE(flow.failureError().has_value(), !fault.isEmpty());
    QVERIFY(!flow.isRunning());
    // The flag has to be down after failures as well, including the row where the upload itself
    // breaks off.
    QVERIFY(!BoxActivity::sharedInstance().isFirmwareUploading());
}

void TestFirmwareFlow::oneUpdateAtATime() {
    m_box.box()->setFirmware({u"2.51"_qs, u"2"_qs});
    // Created on the heap so that it can be deleted in the middle of its run.
    auto* flow = new FirmwareUpdateFlow(nullptr, m_clock);
    QSignalSpy running(flow, &FirmwareUpdateFlow::runningChanged);
    QVERIFY(flow->start(FirmwareUpdateFlow::bundledFiles()));
    QVERIFY(flow->isRunning());
    // A second start() on a running flow is refused and has no side effect: the running signal has
    // still been sent just once.
    QVERIFY(!flow->start(FirmwareUpdateFlow::bundledFiles()));
    QCOMPARE(running.size(), 1);
    // A flow that goes away mid-run: its late answers change nothing.
    QVERIFY(QTest::qWaitFor([&] { return flow->state() == FirmwareUpdateFlow::State::Uploading; },
                            10000));
    QVERIFY(BoxActivity::sharedInstance().isFirmwareUploading());
    delete flow;
    // Deleting the flow has to lower the flag itself, since no outcome will follow that could do
    // it; otherwise the poll and live view would stay paused.
    QVERIFY(!BoxActivity::sharedInstance().isFirmwareUploading());
    // The deleted flow's upload may still be queued in the shared link. Waiting for an empty queue
    // lets its late answer arrive here, where a crash would show, and not during another test.
    QVERIFY(QTest::qWaitFor([] { return SocketSemaphore::sharedInstance()->pendingCount() == 0; },
                            10000));
}

QTEST_GUILESS_MAIN(TestFirmwareFlow)
#include "tst_firmwareflow.moc"
