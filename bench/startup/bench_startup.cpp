// Time from launch to camera ready, two ways.
//
// From outside: `zuno-remote --demo` is spawned (offscreen, its user stores
// in a sandbox) and timed from just before the spawn to the line it logs when
// its first connection chain ends with the camera ready (status 2); this is
// what a user waits for, process start, Qt, the window and the demo box
// included. Prints `startup process-to-connected MS` (median).
//
// In process: the per-run reset, then the mode monitor's first poll (which
// fails without a command table) starts the connection chain; the clock
// stops when the chain reports status 2, against the in-process simulated
// box; prints the median per camera.
//
//   bench_startup [runs (default 11)]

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
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// The line zuno-remote logs when its first connection chain has ended.
constexpr char kChainEnded[] = "first connection chain ended with status ";

struct ProcessLaunch {
    double toConnectedMs = -1; // spawn to the line, -1 without it
    long status = -1;
    double insideMs = -1; // what the program itself counted since its launch
};

// One spawn of the application, timed until it says it is connected.
ProcessLaunch launchProcess(const char* program) {
    ProcessLaunch launch;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return launch;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>("--demo"), nullptr};
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return launch;
    }
    std::string seen;
    const auto deadline = start + std::chrono::seconds(30);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd ready{pipeFds[0], POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, int(left)) <= 0)
            break;
        char chunk[4096];
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        seen.append(chunk, size_t(n));
        const size_t at = seen.find(kChainEnded);
        if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
            launch.toConnectedMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            const char* rest = seen.c_str() + at + sizeof kChainEnded - 1;
            char* end = nullptr;
            launch.status = std::strtol(rest, &end, 10);
            if (end && std::strncmp(end, ", ", 2) == 0)
                launch.insideMs = std::strtod(end + 2, nullptr);
            break;
        }
    }
    ::kill(pid, SIGTERM);
    ::close(pipeFds[0]);
    int exitStatus = 0;
    ::waitpid(pid, &exitStatus, 0);
    if (launch.toConnectedMs < 0)
        std::fprintf(stderr, "zuno-remote said:\n%s\n", seen.c_str());
    return launch;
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
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;

    // The child inherits the sandboxed user stores set up above.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "zuno.*.info=false;zuno.app.info=true");
    std::vector<double> outside, inside;
    for (int i = 0; i < runs + 1; ++i) {
        const ProcessLaunch launch = launchProcess(ZUNO_REMOTE_PROGRAM);
        if (launch.toConnectedMs < 0 || launch.status != 2) {
            std::fprintf(stderr, "zuno-remote --demo did not connect (status %ld)\n",
                         launch.status);
            return 1;
        }
        if (i == 0)
            continue; // the first run fills the file caches and makes the preferences
        outside.push_back(launch.toConnectedMs);
        inside.push_back(launch.insideMs);
    }
    std::printf("process start to connected: spawn of zuno-remote --demo (offscreen) to its "
                "log line of the first chain ending with status 2; median of %d; the program "
                "itself counts %.1f ms of it from its own launch\n",
                runs, median(inside));
    std::printf("startup process-to-connected %.1f\n", median(outside));
    std::fflush(stdout);
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("QT_LOGGING_RULES");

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
