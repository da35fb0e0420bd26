// The memory a whole-file download costs: a 1024 MiB movie (the simulator's
// large:1024 card, made as it is sent) saved through the application's own
// path (ZUNOFileManager::saveMediaToMacWithRemotePath: photo cache and
// download folder, written as the body arrives). The figure is the peak
// resident size above the resident size just before the download.
//
//   bench_download [MiB (default 1024)]
//
// The simulator runs as a process of its own, so its memory and its work of
// making the bytes stay out of the figure.

#include "PeakMemory.h"
#include "TestSandbox.h"
#include "base/ZUNODefaults.h"
#include "link/commands/GetCameraListSocketClient.h"
#include "storage/ZUNOFileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Runs the event loop until `done` or the time is up; false on time-out.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_download: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    const int mebibytes = argc > 1 ? std::max(1, atoi(argv[1])) : 1024;
    isolateUserStores();

    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QStringLiteral(ZUNO_SIM_PATH),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--card"),
                     QStringLiteral("large:%1").arg(mebibytes)});
    if (!simulator.waitForStarted(10000))
        fail("cannot start the simulator");
    QByteArray banner;
    while (!banner.contains('\n') && simulator.waitForReadyRead(10000))
        banner += simulator.readAllStandardOutput();
    // "listening on 127.0.0.1:PORT"
    const QByteArray address = banner.trimmed().split(' ').value(2);
    if (!banner.startsWith("listening on ") || address.isEmpty())
        fail("the simulator did not say where it listens");
    ZUNODefaults::setIPAddress(QString::fromLatin1(address));

    std::atomic<bool> listed{false};
    QString entry;
    GetCameraListSocketClient::sharedClient().getCameraList(
        [&](std::optional<QStringList> files, OptionalError) {
            entry = files && !files->isEmpty() ? files->last() : QString();
            listed = true;
        });
    if (!waitFor([&] { return listed.load(); }, 30000) || !entry.endsWith(u".MOV"))
        fail("no large movie on the card");

    QTemporaryDir downloads;
    ZUNOFileManager& files = ZUNOFileManager::sharedInstance();
    files.setDirImageDownload(downloads.path());
    // Folders and catalogue made before the baseline: they are not the
    // download's cost.
    files.dirPhotoCache();
    files.photoWithPhotoID(entry);
    const auto target = files.downloadPathWithRemotePath(entry);
    const auto cached = files.localOriginalImagePathWithRemotePath(entry);
    if (!target.ok() || !cached.ok())
        fail("no local name for the movie");

#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const qint64 baseKiB = statusKiB("VmRSS");
    const bool hwm = resetPeak();
    // Without clear_refs a sampling thread stands in for VmHWM.
    std::atomic<bool> sampling{!hwm};
    std::atomic<qint64> sampledKiB{baseKiB};
    std::thread sampler([&] {
        while (sampling.load()) {
            const qint64 now = statusKiB("VmRSS");
            if (now > sampledKiB.load())
                sampledKiB = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    std::atomic<bool> saved{false};
    OptionalStorageError error;
    QElapsedTimer timer;
    timer.start();
    files.saveMediaToMacWithRemotePath(entry, [&](const StorageResult<QString>& result) {
        error = result.error;
        saved = true;
    });
    const bool finished = waitFor([&] { return saved.load(); }, 600000);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peakKiB = hwm ? statusKiB("VmHWM") : sampledKiB.load();
    sampling = false;
    sampler.join();

    if (!finished)
        fail("the download did not finish");
    if (error)
        fail(qPrintable(error->description));
    const qint64 expected = qint64(mebibytes) << 20;
    const qint64 size = QFileInfo(*target.value).size();
    const qint64 cachedSize = QFileInfo(*cached.value).size();
    QFile::remove(*target.value);
    QFile::remove(*cached.value);
    simulator.terminate();
    simulator.waitForFinished(5000);
    if (size != expected || cachedSize != expected)
        fail("the saved files have the wrong size");

    std::printf("download %dMB %.2f s, %.1f MB/s (%s)\n", mebibytes, seconds,
                double(expected) / 1e6 / seconds, hwm ? "VmHWM" : "sampled VmRSS");
    // The 1 GiB run is the one compared against its target; other sizes say
    // their own.
    const QByteArray label =
        mebibytes == 1024 ? QByteArrayLiteral("1GB") : QByteArray::number(mebibytes) + "MB";
    std::printf("download %s peak-above-base MB %.1f\n", label.constData(),
                double(peakKiB - baseKiB) / 1024.0);
    return 0;
}
