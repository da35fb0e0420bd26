// The shutter against the capture intake, served by the simulated box on
// loopback (Canon, exposure 1/125 s), with a real catalogue in a sandbox:
//
//   shutter-to-thumbnail: press to the thumbnail recorded for the strip,
//   beyond the exposure, over single releases one after the other;
//   burst: 20 releases back to back, all taken in to the strip and the
//   download folder, and the time per shot for the whole run.
//
// The intake asks for the event list every 10 ms while idle, in place of the
// window's poll, so the poll's period is not part of the figures. The
// simulator writes a file to its card 300 ms after the exposure ends; that
// is part of the figures, as a camera's own write time would be, and is
// printed beside them.
//
//   shutter-to-thumbnail liveview-off: the same, with the window's own
//   cadence and nothing else asking: the shutter control's release, the
//   event poll it starts, the mode poll and the event flag its replies
//   carry. Shots follow each other after a pause that varies, so that they
//   fall at every point of the poll's period.
//
//   bench_shutter [single shots (default 20)]

#include "BenchMeasure.h"
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/NotificationCenter.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "capture/CaptureIntake.h"
#include "capture/EventPoller.h"
#include "capture/ShutterControl.h"
#include "core/ModeMonitor.h"
#include "link/commands/TriggerPhotographSocketClient.h"
#include "sim/CardCapture.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr double kExposureSeconds = 1.0 / 125;
constexpr int kBurstShots = 20;
constexpr int kPollMs = 10;
constexpr int kShotLimitMs = 20000;
constexpr int kBurstLimitMs = 120000;

// Presses the shutter; `failed` is set when the box refuses.
void press(QObject* context, bool& failed) {
    TriggerPhotographSocketClient::sharedClient().takePhotographWithMode(
        0, ThreadHop::toGuiThread(context).relay(
               [&failed](const std::optional<QString>&, const OptionalError& error) {
                   failed |= bool(error);
               }));
}

// Press to thumbnail with the window's cadence, `shots` times.
std::optional<std::vector<double>> windowCadence(CaptureIntake& intake, int shots) {
    ModeMonitor monitor;
    if (!monitor.startModeMonitor())
        return std::nullopt;
    EventPoller poller(intake);
    ShutterControl shutter;
    QObject::connect(&shutter, &ShutterControl::captureEnded, &poller, &EventPoller::captureEnded);
    QObject::connect(NotificationCenter::sharedInstance(),
                     &NotificationCenter::ZUNOCameraEventDidchangeNotification, &intake,
                     [&intake] { intake.fetchEvents(); });
    QElapsedTimer clock;
    qint64 storedAt = -1;
    const auto connection =
        QObject::connect(&intake, &CaptureIntake::thumbnailStored, &intake,
                         [&](const QString&) { storedAt = clock.nsecsElapsed(); });
    std::vector<double> delays;
    const ShutterControl::Context context;
    for (int i = 0; i < shots; ++i) {
        // 0 to 950 ms, spread over the poll's period and beyond it.
        runUntil([] { return false; }, (i * 370) % 1000);
        if (!runUntil([&] { return intake.state() == CaptureIntake::State::Idle; }, kShotLimitMs))
            return std::nullopt;
        storedAt = -1;
        clock.start();
        shutter.press(context, ShutterRule::Source::Button);
        shutter.release(context, ShutterRule::Source::Button);
        if (!runUntil([&] { return storedAt >= 0; }, kShotLimitMs))
            return std::nullopt;
        delays.push_back(double(storedAt) / 1e9 - kExposureSeconds);
    }
    QObject::disconnect(connection);
    return delays;
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_shutter: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zuno.*.info=false\nzuno.*.debug=false"));
    const int shots = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    isolateUserStores();
    SimulatedBox box;
    if (!box.start(QStringLiteral("canon")))
        return fail("the simulator did not start");
    identifyAs(QStringLiteral("Canon"), QStringLiteral("Canon EOS 80D"));
    ZUNODefaults::setAutoThumbnails(true);
    ZUNODefaults::setIgnoreRawThumbnails(true);
    ZUNODefaults::setAutoDownload(false);
    ZUNOFileManager& files = ZUNOFileManager::sharedInstance();

    CaptureIntake intake(files);
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &intake, [&intake] {
        if (intake.state() == CaptureIntake::State::Idle)
            intake.fetchEvents();
    });

    // Press to thumbnail, one release at a time.
    QElapsedTimer clock;
    qint64 storedAt = -1;
    QStringList stored;
    QObject::connect(&intake, &CaptureIntake::thumbnailStored, &intake, [&](const QString& entry) {
        storedAt = clock.nsecsElapsed();
        stored << entry;
    });
    int failedThumbnails = 0;
    QObject::connect(&intake, &CaptureIntake::thumbnailFailed, &intake,
                     [&](const QString&) { ++failedThumbnails; });
    poll.start();
    std::vector<double> delays;
    bool pressFailed = false;
    for (int i = 0; i < shots; ++i) {
        const qsizetype before = stored.size();
        storedAt = -1;
        clock.start();
        press(&intake, pressFailed);
        if (!runUntil([&] { return pressFailed || stored.size() > before; }, kShotLimitMs) ||
            pressFailed)
            return fail("a single release did not reach the strip");
        delays.push_back(double(storedAt) / 1e9 - kExposureSeconds);
    }
    std::printf("shutter-to-thumbnail median %.3f p95 %.3f\n", quantile(delays, 0.5),
                quantile(delays, 0.95));
    std::printf("  of which the simulator's card write %.3f\n",
                double(CardCapture::kProcessingMs) / 1000);

    poll.stop();
    runUntil([&] { return intake.state() == CaptureIntake::State::Idle; }, kShotLimitMs);
    const auto cadence = windowCadence(intake, shots);
    if (!cadence)
        return fail("a release with the window's cadence did not reach the strip");
    std::printf("shutter-to-thumbnail liveview-off median %.3f p95 %.3f\n", quantile(*cadence, 0.5),
                quantile(*cadence, 0.95));
    std::printf("  of which the simulator's card write %.3f\n",
                double(CardCapture::kProcessingMs) / 1000);
    poll.start();

    // A burst: every release sent at once, taken in and downloaded.
    runUntil([&] { return intake.state() == CaptureIntake::State::Idle; }, kShotLimitMs);
    ZUNODefaults::setAutoDownload(true);
    stored.clear();
    QStringList saved;
    QObject::connect(&intake, &CaptureIntake::fullFileSaved, &intake,
                     [&](const QString& entry, bool ok) {
                         if (ok)
                             saved << entry;
                     });
    failedThumbnails = 0;
    clock.start();
    for (int i = 0; i < kBurstShots; ++i)
        press(&intake, pressFailed);
    runUntil([&] { return pressFailed || saved.size() >= kBurstShots || failedThumbnails > 0; },
             kBurstLimitMs);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    poll.stop();

    int strip = 0;
    for (const Capture& capture : ZUNODataManager::sharedInstance().allThumbArray())
        strip += stored.contains(capture.remotePath);
    int downloaded = 0;
    for (const QString& entry : std::as_const(saved)) {
        const auto path = files.downloadPathWithRemotePath(entry);
        downloaded += path.ok() && QFileInfo(*path.value).size() > 0;
    }
    std::printf("burst shots %d strip %d downloaded %d per-shot %.3f\n", kBurstShots, strip,
                downloaded, seconds / kBurstShots);
    return strip == kBurstShots && downloaded == kBurstShots ? 0 : 1;
}
