// The timed bulb's length as the box saw it: from the arrival of the opening
// (1032) to the arrival of the close (1033) on the simulator's own clock,
// against the length asked for, with the program on the real clock. The
// program times from the reply to 1032, so the figure holds the reply's way
// back and the close's way out; the target is within 0.1 s.
//
//   bench_bulb [runs per length (default 3)]
//
// Prints one line per length and, last, "bulb error SECONDS": the worst
// absolute error of all runs.

#include "BenchMeasure.h"
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "programs/TimedBulbProgram.h"
#include "wire/WireFormat.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutex>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double kTargetSeconds = 0.1;
constexpr int kLimitMs = 60000;

struct Length {
    int minutes;
    int seconds;
};
constexpr Length kLengths[] = {{0, 0}, {0, 2}, {0, 4}};

int fail(const char* what) {
    std::fprintf(stderr, "bench_bulb: %s\n", what);
    return 1;
}

// Arrival times of the bulb codes on the box's clock (simulator thread).
struct Arrivals {
    QMutex mutex;
    qint64 open = -1;
    qint64 close = -1;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zuno.*.info=false\nzuno.*.debug=false"));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    isolateUserStores();
    SimulatedBox box;
    if (!box.start(QStringLiteral("canon")))
        return fail("the simulator did not start");
    BoxSimulator* simulator = box.box();
    Arrivals arrivals;
    QObject::connect(
        simulator, &BoxSimulator::requestReceived, simulator,
        [simulator, &arrivals](const QByteArray& header, const QByteArray&) {
            const QByteArray code = WireFormat::parseRequestHeader(header).code.toLatin1();
            const qint64 now = simulator->clock().nowMs();
            QMutexLocker lock(&arrivals.mutex);
            if (code == "1032")
                arrivals.open = now;
            else if (code == "1033")
                arrivals.close = now;
        },
        Qt::DirectConnection);

    TimedBulbProgram program;
    bool entered = false;
    QObject::connect(&program, &TimedBulbProgram::programEntered, &program,
                     [&entered](bool ok) { entered = ok; });
    program.enterProgram();
    if (!runUntil([&] { return entered; }, kLimitMs))
        return fail("the box did not enter the bulb program");

    double worst = 0;
    for (const Length& length : kLengths) {
        if (!program.setLength(length.minutes, length.seconds))
            return fail("the length was refused");
        const double asked = program.plannedSeconds();
        double lengthWorst = 0;
        double sum = 0;
        for (int run = 0; run < runs; ++run) {
            {
                QMutexLocker lock(&arrivals.mutex);
                arrivals.open = arrivals.close = -1;
            }
            bool ended = false;
            ProgramEnd end;
            const auto connection = QObject::connect(&program, &ShootingProgram::ended, &program,
                                                     [&](const ProgramEnd& e) {
                                                         end = e;
                                                         ended = true;
                                                     });
            if (!program.start())
                return fail("the exposure did not start");
            const bool finished = runUntil([&] { return ended; }, kLimitMs);
            QObject::disconnect(connection);
            if (!finished || end.kind != ProgramEnd::Kind::Completed)
                return fail("the exposure did not complete");
            qint64 open = -1;
            qint64 close = -1;
            {
                QMutexLocker lock(&arrivals.mutex);
                open = arrivals.open;
                close = arrivals.close;
            }
            if (open < 0 || close < 0)
                return fail("the box did not see both commands");
            const double seen = double(close - open) / 1000.0;
            const double error = seen - asked;
            sum += seen;
            lengthWorst = std::max(lengthWorst, std::fabs(error));
        }
        worst = std::max(worst, lengthWorst);
        std::printf("bulb %d:%02d asked %.0f s box saw %.3f s (mean of %d) worst error %.3f s\n",
                    length.minutes, length.seconds, asked, sum / runs, runs, lengthWorst);
    }
    program.leaveProgram();
    runUntil([&] { return program.state() == TimedBulbProgram::State::Outside; }, kLimitMs);
    std::printf("bulb error %.3f (target %.3f: %s)\n", worst, kTargetSeconds,
                worst <= kTargetSeconds ? "met" : "missed");
    return 0;
}
