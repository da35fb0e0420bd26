// Time from launch to camera ready: the per-run reset, then the mode
// monitor's first poll (which fails without a command table) starts the
// connection chain; the clock stops when the chain reports status 2. Runs
// against the in-process simulated box; prints the median per camera.
//
//   bench_startup [runs (default 21)]

#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "core/ConnectionChain.h"
#include "core/LaunchSettings.h"
#include "core/ModeMonitor.h"
#include "link/runner/SocketSemaphore.h"
#include "link/table/CameraConfigModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void waitOrQuit(const std::function<bool()>& done, const char* what) {
    if (!QTest::qWaitFor(done, 30000)) {
        std::fprintf(stderr, "%s\n", what);
        std::exit(1);
    }
}

// One launch against a fresh box; milliseconds until the camera is ready.
double launchToReady(SimulatedBox& box, const QString& personality) {
    box.reset(personality);
    LaunchSettings::resetPerRunState();
    LaunchSettings::initSetting();
    // The box is the simulator, not the ".1" of the computer's network.
    ZUNODefaults::setIPAddress(box.address());
    ZUNODefaults::setBurstNumber(QVariant());
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(QString());

    // A real event loop, as the application runs: QTest::qWaitFor sleeps
    // between its looks and would add its steps to every hop to this thread.
    QEventLoop loop;
    long status = -1;
    double ms = 0;
    QElapsedTimer timer;
    const auto connection = QObject::connect(ConnectionChain::sharedInstance(),
                                             &ConnectionChain::chainFinished, [&](long finished) {
                                                 ms = double(timer.nsecsElapsed()) / 1e6;
                                                 status = finished;
                                                 loop.quit();
                                             });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    timer.start();
    ModeMonitor monitor;
    monitor.startModeMonitor();
    loop.exec();
    QObject::disconnect(connection);
    if (status != 2) {
        // -1: no end within the time-out.
        std::fprintf(stderr, "%s: the chain ended with status %ld\n", qPrintable(personality),
                     status);
        std::exit(1);
    }
    monitor.stopModeMonitor();
    waitOrQuit([] { return SocketSemaphore::sharedInstance()->pendingCount() == 0; },
               "the link did not settle");
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    isolateUserStores();
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    SimulatedBox box;
    if (!box.start()) {
        std::fprintf(stderr, "the simulated box did not start\n");
        return 1;
    }
    for (const QString& personality : {QStringLiteral("canon"), QStringLiteral("nikon")}) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
            times.push_back(launchToReady(box, personality));
        std::printf("startup %s %.2f\n", qPrintable(personality), median(times));
    }
    return 0;
}
