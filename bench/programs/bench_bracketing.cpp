// Bracketing against the simulated box on loopback (Canon, aperture, 9
// shots of 1/3 stop around the camera's value):
//
//   bracketing added-per-shot: the series' wall time (press to its end,
//   restore included) minus the same set and release exchanges issued back
//   to back from the main thread without the program, divided by the shots;
//   the median over a few series. What the program itself adds per shot.
//
//   bench_bracketing [series (default 7)]

#include "BenchMeasure.h"
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ThreadHop.h"
#include "base/ZUNOGlobal.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "link/commands/TakePhotographSocketClient.h"
#include "programs/BracketingProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Each round drives the same aperture indexes to the box twice: first through the program, then
// through DirectSeries, which is handed the list the program has just used. Both sides run on
// replies, so main starts one and waits in runUntil until a callback sets its end flag. The
// difference of the two wall times, divided by the number of indexes, gives one sample per round.
// Any failure or time-out ends the run without a figure.
constexpr long kApertureSet = 5002;
constexpr int kLimitMs = 60000;

int fail(const char* what) {
    std::fprintf(stderr, "bench_bracketing: %s\n", what);
    return 1;
}

// The series' exchanges without the program: set, release, ..., restore,
// each issued from the main thread once the previous one answered.
struct DirectSeries {
    // Must not be empty: restore() sends the first index again, and main divides by the size.
    QList<long> indexes;
    // Set before step(0). The callbacks also hold this struct's address, so it has to stay in
    // place until the last reply.
    QObject* context = nullptr;
    bool done = false;
    bool failed = false;

    // Returns once the set is issued; the release's reply calls it again with i + 1. With 9
    // indexes that makes 9 sets and 9 releases, then step(9) sends the restore: 19 exchanges, one
    // after another.
    void step(qsizetype i) {
        if (i >= indexes.size()) {
            restore();
            return;
        }
        const ThreadHop back = ThreadHop::toGuiThread(context);
        SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
            kApertureSet, indexes[i],
            back.relay([this, i, back](const std::optional<QString>&, const OptionalError& error) {
                // An error sets done as well, so the wait in main ends at once instead of running
                // to its limit. The series stops here, without a restore.
                if (error) {
                    failed = done = true;
                    return;
                }
                TakePhotographSocketClient::sharedClient().takePhotographWithMode(
                    0, back.relay(
                           [this, i](const std::optional<QString>&, const OptionalError& error) {
                               if (error) {
                                   failed = done = true;
                                   return;
                               }
                               step(i + 1);
                           }));
            }));
    }
    void restore() {
        SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
            kApertureSet, indexes.front(),
            ThreadHop::toGuiThread(context).relay(
                [this](const std::optional<QString>&, const OptionalError& error) {
                    // Plain assignment loses no earlier error, because a failed step never gets as
                    // far as restore().
                    failed = error.has_value();
                    done = true;
                }));
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zuno.*.info=false\nzuno.*.debug=false"));
    // Text that is not a number reads as 0 and is raised to 1, so the median has at least one
    // sample.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    qRegisterMetaType<ProgramEnd>();
    isolateUserStores();
    SimulatedBox box;
    if (!box.start(QStringLiteral("canon")))
        return fail("no simulated box");
    identifyAs(QStringLiteral("Canon"), QStringLiteral("Canon EOS 80D"));
    ZUNOGlobal::sharedInstance().setShootingMode(QStringLiteral("M"));

    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    bool loaded = false;
    // Connected before reload(), so the signal cannot be missed however early it comes.
    QObject::connect(&program, &BracketingProgram::loaded, [&] { loaded = true; });
    program.reload();
    if (!runUntil([&] { return loaded; }, kLimitMs))
        return fail("the value lists were not read");
    // indexOf gives -1 for a missing entry; the count of planned positions below is main's only
    // check on these selections.
    program.selectProperty(int(program.properties().indexOf(BracketingRules::kAperture)));
    program.selectStep(0);
    program.selectShot(int(program.shotLabels().indexOf(QStringLiteral("9"))));
    if (program.plannedPositions().size() != 9)
        return fail("no 9-shot series around the camera's aperture");

    std::optional<ProgramEnd> end;
    QObject::connect(&program, &ShootingProgram::ended, [&](const ProgramEnd& e) { end = e; });
    std::vector<double> added;
    QObject context;
    for (int round = 0; round < rounds; ++round) {
        // Clears the previous round's end, which would otherwise satisfy the wait at once.
        end.reset();
        QElapsedTimer timer;
        timer.start();
        program.press();
        // The time-out is tested first, so end is read only when it holds a value.
        if (!runUntil([&] { return end.has_value(); }, kLimitMs) ||
            end->kind != ProgramEnd::Kind::Completed)
            return fail("the series did not complete");
        const double series = double(timer.nsecsElapsed()) / 1e9;

        DirectSeries direct;
        direct.indexes = program.series().indexes;
        direct.context = &context;
        timer.restart();
        direct.step(0);
        if (!runUntil([&] { return direct.done; }, kLimitMs) || direct.failed)
            return fail("the direct exchanges failed");
        const double exchanges = double(timer.nsecsElapsed()) / 1e9;
        // In seconds: a series of 0.95 s against exchanges of 0.50 s over 9 shots gives 0.05.
        // Noise can make a sample negative.
        added.push_back((series - exchanges) / double(direct.indexes.size()));
    }
    std::printf("bracketing added-per-shot %.6f\n", median(added));
    return 0;
}
