// The focus-stacking program against the simulated box, with its pauses on a
// clock the test advances: the commands of each series in order, its waits,
// and how it ended.
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "programs/FocusStackingProgram.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// A real-time limit in milliseconds for each wait on the event loop. It is separate from the
// pauses of the series, which pass only when a test advances the manual clock.
constexpr int kWait = 15000;
using State = FocusStackingProgram::State;

// These are in the form the box logs its requests. In the expected lists kStart comes at most
// once, kPicture once per shot and kEnd once, last.
const QString kStart = u"1007"_s;
const QString kEnd = u"1008"_s;
const QString kPicture = u"1006:0"_s;
// The sign is kept in the text, so drive(-128) gives "1004:manualfocusdrive=-128".
QString drive(long value) {
    return u"1004:manualfocusdrive="_s + QString::number(value);
}
} // namespace

// One box and one manual clock serve all the tests. The box is reset before each test, but the
// clock runs on, so a test may rely only on differences between clock readings.
class TestFocusStacking : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void driveValues_data();
    void driveValues();
    void liveViewModels_data();
    void liveViewModels();
    void refusesBadValues();

    void series_data();
    void series();
    void stop_data();
    void stop();
    void pressesWhileFinishingAreIgnored();
    void restartAfterStopRunsOnlyTheNewSeries();
    void failure_data();
    void failure();

private:
    // Runs the program to its end, advancing the clock by each pause as it
    // falls due; the pauses in order, or nothing when the series stalled.
    std::optional<QList<qint64>> runToEnd(FocusStackingProgram& program);
    // The requests of the series (the drain probe left out).
    QStringList sent() const;

    SimulatedBox m_box;
    ManualClock m_clock;
};

// Qt Test runs no test function if this one fails, so a box that does not start ends the run here.
void TestFocusStacking::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

// Qt Test calls this before each data row as well, so no row sees the requests or faults of the
// one before. The Canon identity is the default; series() replaces it with its own.
void TestFocusStacking::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
}

// Alternates between letting the event loop run until a pause is pending and moving the clock over
// that pause. An empty list means the program ended without pausing, while nullopt means it
// stalled, had a wait pending outside the Waiting state, or left that state early. Callers that
// only check for a value still get those checks.
std::optional<QList<qint64>> TestFocusStacking::runToEnd(FocusStackingProgram& program) {
    QList<qint64> pauses;
    while (program.isRunning()) {
        // The event loop must run here so that replies can arrive; the manual clock stands still
        // meanwhile.
        if (!QTest::qWaitFor([&] { return !program.isRunning() || m_clock.pendingWaits() > 0; },
                             kWait))
            return std::nullopt;
        // The wait also returns when the program has ended, and then there is no pause to measure.
        if (!program.isRunning())
            break;
        if (program.state() != State::Waiting)
            return std::nullopt;
        // Taken relative to now, because the clock keeps the time of earlier pauses and tests.
        const qint64 pause = m_clock.nextDueMs() - m_clock.nowMs();
        pauses << pause;
        // Nothing happens a moment before the pause ends.
        m_clock.advance(pause - 1);
        // For a pause of 3000, 2999 ms have passed here, and the program must still be waiting.
        // The last millisecond below lets it go on.
        if (program.state() != State::Waiting)
            return std::nullopt;
        m_clock.advance(1);
    }
    return pauses;
}

// Only the probe is removed, so any other unexpected, repeated or misplaced request makes a
// comparison with the expected list fail.
QStringList TestFocusStacking::sent() const {
    QStringList requests = m_box.loggedRequests();
    requests.removeAll(u"1018"_s);
    return requests;
}

// Negative steps take indexes 0 to 2 and positive ones 4 to 6; no step maps to 3. So -3 gives 2
// and +3 gives 6. Canon gets the index itself, Nikon a signed distance of 128, 512 or 1024.
void TestFocusStacking::driveValues_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("index");
    QTest::addColumn<long>("canon");
    QTest::addColumn<long>("nikon");
    QTest::newRow("+3") << u"+3"_s << 6 << 6L << 1024L;
    QTest::newRow("+2") << u"+2"_s << 5 << 5L << 512L;
    QTest::newRow("+1") << u"+1"_s << 4 << 4L << 128L;
    QTest::newRow("-1") << u"-1"_s << 0 << 0L << -128L;
    QTest::newRow("-2") << u"-2"_s << 1 << 1L << -512L;
    QTest::newRow("-3") << u"-3"_s << 2 << 2L << -1024L;
}

void TestFocusStacking::driveValues() {
    QFETCH(QString, step);
    QFETCH(int, index);
    QFETCH(long, canon);
    QFETCH(long, nikon);
    const std::optional<int> a = FocusStackingProgram::parseStep(step);
    // Must pass before the optional is dereferenced below.
    QVERIFY(a);
    QCOMPARE(FocusStackingProgram::driveIndex(*a), index);
    QCOMPARE(FocusStackingProgram::driveValue(*a, false), canon);
    QCOMPARE(FocusStackingProgram::driveValue(*a, true), nikon);
}

// The listed Nikon models get no live-view start. The name must match as a whole word in either
// case: "D300s" matches D300S, but "D3000" and "D3x" do not match D3, and "NikonD90" has no
// separate word to match. The list does not apply to a Canon, even one with "D60" in its name.
void TestFocusStacking::liveViewModels_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("nikon");
    QTest::addColumn<bool>("startsLiveView");
    for (const char* name : {"D3", "D700", "D300S", "D300", "D5000", "D90", "D60"})
        QTest::newRow(name) << u"Nikon "_s + QLatin1String(name) << true << false;
    QTest::newRow("lower-case D300s") << u"Nikon D300s"_s << true << false;
    QTest::newRow("DSC word") << u"NIKON DSC D700"_s << true << false;
    QTest::newRow("D3000") << u"Nikon D3000"_s << true << true;
    QTest::newRow("D3x") << u"Nikon D3x"_s << true << true;
    QTest::newRow("D850") << u"Nikon D850"_s << true << true;
    QTest::newRow("D7000") << u"Nikon D7000"_s << true << true;
    QTest::newRow("glued") << u"NikonD90"_s << true << true;
    QTest::newRow("Canon with a listed word") << u"Canon EOS D60"_s << false << true;
    QTest::newRow("Canon") << u"Canon EOS 80D"_s << false << true;
}

void TestFocusStacking::liveViewModels() {
    QFETCH(QString, model);
    QFETCH(bool, nikon);
    QFETCH(bool, startsLiveView);
    QCOMPARE(FocusStackingProgram::startsLiveView(model, nikon), startsLiveView);
}

// Tries shot counts of 0 and 10, and steps of 0 and 4 in either direction. A refused start must
// leave the program idle and send nothing.
void TestFocusStacking::refusesBadValues() {
    FocusStackingProgram program(m_clock);
    QVERIFY(!program.start(0, 1));
    QVERIFY(!program.start(10, 1));
    QVERIFY(!program.start(3, 0));
    QVERIFY(!program.start(3, 4));
    QVERIFY(!program.start(3, -4));
    QVERIFY(!FocusStackingProgram::parseStep(u"+4"_s));
    QVERIFY(!FocusStackingProgram::parseStep(u"0"_s));
    QVERIFY(!program.isRunning());
    // Drained before the log is read, so that a request still on its way would be seen.
    QVERIFY(drainLink());
    QVERIFY(sent().isEmpty());
}

// A series of n shots has n pictures with a 3000 ms pause after each, the last included, and n - 1
// drives with a 500 ms pause after each. Three shots therefore pause 3000, 500, 3000, 500, 3000.
void TestFocusStacking::series_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("shots");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QList<qint64>>("pauses");
    QTest::newRow("1 picture: no drive")
        << u"canon"_s << u"Canon"_s << u"Canon EOS 80D"_s << 1 << 1
        << QStringList{kStart, kPicture, kEnd} << QList<qint64>{3000};
    // Step -2 has index 1, which is the value a Canon is sent.
    QTest::newRow("3 pictures -2 on Canon")
        << u"canon"_s << u"Canon"_s << u"Canon EOS 80D"_s << 3 << -2
        << QStringList{kStart, kPicture, drive(1), kPicture, drive(1), kPicture, kEnd}
        << QList<qint64>{3000, 500, 3000, 500, 3000};
    QTest::newRow("3 pictures +3 on a Nikon D850")
        << u"nikon"_s << u"Nikon"_s << u"Nikon D850"_s << 3 << 3
        << QStringList{kStart, kPicture, drive(1024), kPicture, drive(1024), kPicture, kEnd}
        << QList<qint64>{3000, 500, 3000, 500, 3000};
    QTest::newRow("Nikon D700: no live-view start, still its end")
        << u"nikon"_s << u"Nikon"_s << u"Nikon D700"_s << 2 << -1
        << QStringList{kPicture, drive(-128), kPicture, kEnd} << QList<qint64>{3000, 500, 3000};
}

// Runs a whole series and checks it from both sides: what the program reports through its signals
// and getters, and what the box received.
void TestFocusStacking::series() {
    QFETCH(QString, personality);
    QFETCH(QString, name);
    QFETCH(QString, model);
    QFETCH(int, shots);
    QFETCH(int, step);
    QFETCH(QStringList, requests);
    QFETCH(QList<qint64>, pauses);
    // Replaces the box state and identity set by init(), and must come before the program starts.
    m_box.reset(personality);
    identifyAs(name, model);

    FocusStackingProgram program(m_clock);
    // The spies are attached before start() so that the first change to running is counted too.
    QSignalSpy ended(&program, &ShootingProgram::ended);
    QSignalSpy taken(&program, &FocusStackingProgram::pictureTaken);
    QSignalSpy running(&program, &ShootingProgram::runningChanged);
    QStringList progress;
    connect(&program, &ShootingProgram::progressChanged, this, [&] {
        // Leaves out changes reported once the program has stopped, so the last entry is the text
        // of the final shot.
        if (program.isRunning())
            progress << program.progressText();
    });
    QVERIFY(program.start(shots, step));
    QVERIFY(program.isRunning());
    // A second start during a series is refused; the request and signal counts below show that it
    // left the series undisturbed.
    QVERIFY(!program.start(shots, step));

    const auto waited = runToEnd(program);
    QVERIFY(waited);
    QCOMPARE(*waited, pauses);
    QCOMPARE(ended.size(), 1);
    const auto end = ended.first().first().value<ProgramEnd>();
    QCOMPARE(end.kind, ProgramEnd::Kind::Completed);
    QCOMPARE(end.done, shots);
    QCOMPARE(end.planned, shots);
    QVERIFY(end.reason.isEmpty());
    QCOMPARE(taken.size(), shots);
    // One change when the series starts and one when it ends.
    QCOMPARE(running.size(), 2);
    QCOMPARE(progress.last(), u"Shot %1 of %2"_s.arg(shots).arg(shots));
    QVERIFY(progress.contains(u"Shot 1 of %1"_s.arg(shots)));
    QVERIFY(program.progressText().isEmpty());
    QVERIFY(!program.liveViewEndError());
    QCOMPARE(sent(), requests);
}

// Each row names the state and shot at which the stop arrives in a series of three. Once the drive
// for a picture is out, that picture is still taken, so a stop during the drive to picture 2 ends
// with 2 done. A stop during the last picture cuts nothing short, and the series counts as
// completed.
void TestFocusStacking::stop_data() {
    QTest::addColumn<int>("stopState");
    QTest::addColumn<int>("stopShot");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("done");
    QTest::addColumn<QStringList>("requests");
    const QString d = drive(4);
    QTest::newRow("in the pause after picture 1")
        << int(State::Waiting) << 1 << int(ProgramEnd::Kind::Cancelled) << 1
        << QStringList{kStart, kPicture, kEnd};
    QTest::newRow("while the drive for picture 2 is out")
        << int(State::Driving) << 2 << int(ProgramEnd::Kind::Cancelled) << 2
        << QStringList{kStart, kPicture, d, kPicture, kEnd};
    QTest::newRow("while picture 2 is under way")
        << int(State::Shooting) << 2 << int(ProgramEnd::Kind::Cancelled) << 2
        << QStringList{kStart, kPicture, d, kPicture, kEnd};
    QTest::newRow("after the last picture")
        << int(State::Shooting) << 3 << int(ProgramEnd::Kind::Completed) << 3
        << QStringList{kStart, kPicture, d, kPicture, d, kPicture, kEnd};
}

void TestFocusStacking::stop() {
    QFETCH(int, stopState);
    QFETCH(int, stopShot);
    QFETCH(int, kind);
    QFETCH(int, done);
    QFETCH(QStringList, requests);
    FocusStackingProgram program(m_clock);
    QSignalSpy ended(&program, &ShootingProgram::ended);
    int stops = 0;
    connect(&program, &FocusStackingProgram::stateChanged, this, [&](State state) {
        // The counter goes up on every match, but only the first one requests the stop. The later
        // check for exactly 1 thus shows that the state was reached, and only once for that shot.
        if (int(state) == stopState && program.currentShot() == stopShot && stops++ == 0) {
            program.requestStop();
            QVERIFY(program.stopRequested());
        }
    });
    QVERIFY(program.start(3, 1));
    QVERIFY(runToEnd(program));
    QCOMPARE(stops, 1);
    QCOMPARE(ended.size(), 1);
    const auto end = ended.first().first().value<ProgramEnd>();
    QCOMPARE(int(end.kind), kind);
    QCOMPARE(end.done, done);
    QCOMPARE(end.planned, 3);
    // The stop itself sends nothing: no second live-view start.
    QCOMPARE(sent(), requests);
}

// Stops and starts from inside the change to Finishing, when neither may take effect.
void TestFocusStacking::pressesWhileFinishingAreIgnored() {
    FocusStackingProgram program(m_clock);
    QSignalSpy ended(&program, &ShootingProgram::ended);
    bool refused = false;
    connect(&program, &FocusStackingProgram::stateChanged, this, [&](State state) {
        if (state != State::Finishing)
            return;
        program.requestStop();
        // Stays false if Finishing is never reached, so the test cannot pass without having tried
        // the presses.
        refused = !program.start(2, 1) && !program.stopRequested();
    });
    QVERIFY(program.start(1, 1));
    QVERIFY(runToEnd(program));
    QVERIFY(refused);
    QVERIFY(drainLink());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().value<ProgramEnd>().kind, ProgramEnd::Kind::Completed);
    QCOMPARE(sent(), (QStringList{kStart, kPicture, kEnd}));
}

void TestFocusStacking::restartAfterStopRunsOnlyTheNewSeries() {
    FocusStackingProgram program(m_clock);
    QSignalSpy ended(&program, &ShootingProgram::ended);
    QVERIFY(program.start(5, -3));
    // Brings the first series into a pause, so that the stop arrives with a wait outstanding.
    QVERIFY(QTest::qWaitFor([&] { return m_clock.pendingWaits() > 0; }, kWait));
    program.requestStop();
    // A press while the stop is honoured does not start another series.
    QVERIFY(!program.start(2, 2));
    QVERIFY(runToEnd(program));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().value<ProgramEnd>().kind, ProgramEnd::Kind::Cancelled);
    // A wait left over from the cancelled series could otherwise fire during the next one.
    QCOMPARE(m_clock.pendingWaits(), 0);
    // From here on the log holds only the second series.
    m_box.box()->clearRequestLog();

    QVERIFY(program.start(2, 2));
    // The shot number of the stopped series is not carried over.
    QCOMPARE(program.currentShot(), 0);
    const auto waited = runToEnd(program);
    QVERIFY(waited);
    QCOMPARE(*waited, (QList<qint64>{3000, 500, 3000}));
    // Time passing afterwards fires nothing from either series.
    m_clock.advance(10000);
    QVERIFY(drainLink());
    QCOMPARE(ended.size(), 2);
    const auto end = ended.last().first().value<ProgramEnd>();
    QCOMPARE(end.kind, ProgramEnd::Kind::Completed);
    QCOMPARE(end.done, 2);
    QCOMPARE(sent(), (QStringList{kStart, kPicture, drive(5), kPicture, kEnd}));
}

// Step -1 has index 0, hence drive(0). The text after "error:" in the fault returns at the end of
// the reason. A failed drive means picture 2 is not requested; a failed picture is requested but
// not counted, so both rows end with 1 done.
void TestFocusStacking::failure_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("done");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("drive before picture 2")
        << u"1004=error:Lens busy"_s << u"Focus drive before picture 2: Lens busy"_s << 1
        << QStringList{kStart, kPicture, drive(0), kEnd};
    QTest::newRow("picture 2") << u"1006=error:Card full"_s << u"Picture 2 of 3: Card full"_s << 1
                               << QStringList{kStart, kPicture, drive(0), kPicture, kEnd};
}

void TestFocusStacking::failure() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(int, done);
    QFETCH(QStringList, requests);
    FocusStackingProgram program(m_clock);
    QSignalSpy ended(&program, &ShootingProgram::ended);
    // The fault comes after the first picture.
    connect(&program, &FocusStackingProgram::pictureTaken, this, [&](int number) {
        // Added only now, because a fault on 1006 set before the start would hit picture 1
        // instead.
        if (number == 1)
            QVERIFY(m_box.box()->addFault(fault, true));
    });
    QVERIFY(program.start(3, -1));
    QVERIFY(runToEnd(program));
    QCOMPARE(ended.size(), 1);
    const auto end = ended.first().first().value<ProgramEnd>();
    QCOMPARE(end.kind, ProgramEnd::Kind::Failed);
    QCOMPARE(end.reason, reason);
    QCOMPARE(end.done, done);
    QCOMPARE(end.planned, 3);
    // The failure of the series is kept apart from an error in ending live view, which succeeds
    // here.
    QVERIFY(!program.liveViewEndError());
    // Live view is ended after a failure too.
    QCOMPARE(sent(), requests);
}

// Gives the tests a QCoreApplication, whose event loop the waits need, without any GUI.
QTEST_GUILESS_MAIN(TestFocusStacking)
#include "tst_focusstacking.moc"
