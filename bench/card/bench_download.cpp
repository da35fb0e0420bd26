// The memory a whole-file download costs: a 1024 MiB movie (the simulator's
// large:1024 card, made as it is sent) saved through the application's own
// path (ZUNOFileManager::saveMediaToMacWithRemotePath: into the download
// folder, written as the body arrives). The figure is the peak
// resident size above the resident size just before the download.
//
//   bench_download [MiB (default 1024)]
//
// The simulator runs as a process of its own, so its memory and its work of
// making the bytes stay out of the figure.
//
// The rate is compared with a plain client on the same simulator in the same
// run (alternating, two each): blocking socket with the runner's options,
// one 256 KiB buffer (the runner's chunk) read into straight from recv and
// written to one file as it arrives (the one copy the application keeps),
// its room allocated from the announced size, fsynced at the end. Prints `ratio download-1GB
// R` (ours / plain, by throughput).

#include "MiniBox.h"
#include "PeakMemory.h"
#include "TestSandbox.h"
#include "base/ZUNODefaults.h"
#include "link/commands/GetCameraListSocketClient.h"
#include "link/commands/GetCameraPhotoSocketClient.h"
#include "storage/ZUNOFileManager.h"
#include "wire/WireFormat.h"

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

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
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

// The plain client's whole-file fetch into one file; seconds, or -1.
double plainDownload(const QByteArray& hostPort, const QString& entry, const QString& folder) {
    const QList<QByteArray> parts = hostPort.split(':');
    const QByteArray content = entry.toLatin1();
    const QByteArray request =
        WireFormat::buildRequest(QByteArray::number(GetCameraPhotoSocketClient::kFullFileCode) +
                                     ',' + QByteArray::number(content.size()),
                                 content);
    const QByteArray first = QFile::encodeName(folder + QStringLiteral("/plain-1"));
    static std::vector<char> buffer(size_t(256) << 10);
    QElapsedTimer timer;
    timer.start();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(parts.value(1).toUInt()));
    ::inet_pton(AF_INET, parts.value(0).constData(), &address.sin_addr);
    const int out1 = ::open(first.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out1 >= 0 &&
              ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) ==
                  ssize_t(request.size());
    // The header first, so that the file gets its room at once
    // (posix_fallocate), sparing the file system growing them piece by piece.
    ok = ok && recvExactly(fd, buffer.data(), WireFormat::kHeaderSize);
    if (ok) {
        const qint64 announced = WireFormat::announcedSize(
            WireFormat::parseReplyHeader({buffer.data(), WireFormat::kHeaderSize}).size);
        if (announced > 0)
            ok = ::posix_fallocate(out1, 0, announced) == 0;
    }
    while (ok) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = writeAll(out1, buffer.data(), size_t(n));
    }
    ok = ok && ::fsync(out1) == 0;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    ::close(fd);
    ::close(out1);
    const bool whole = QFileInfo(QString::fromLocal8Bit(first)).size() > 0;
    QFile::remove(QString::fromLocal8Bit(first));
    return ok && whole ? seconds : -1;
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

    const qint64 expected = qint64(mebibytes) << 20;
    std::vector<double> oursSeconds, plainSeconds;
    qint64 baseKiB = 0, peakKiB = 0;
    bool hwm = false;
    for (int round = 0; round < 2; ++round) {
        const double plain = plainDownload(address, entry, downloads.path());
        if (plain < 0)
            fail("the plain client's download failed");
        plainSeconds.push_back(plain);

#ifdef __GLIBC__
        malloc_trim(0);
#endif
        const qint64 roundBaseKiB = statusKiB("VmRSS");
        hwm = resetPeak();
        // Without clear_refs a sampling thread stands in for VmHWM.
        std::atomic<bool> sampling{!hwm};
        std::atomic<qint64> sampledKiB{roundBaseKiB};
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
        oursSeconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        const qint64 roundPeakKiB = hwm ? statusKiB("VmHWM") : sampledKiB.load();
        sampling = false;
        sampler.join();
        if (round == 0) {
            baseKiB = roundBaseKiB;
            peakKiB = roundPeakKiB;
        }

        if (!finished)
            fail("the download did not finish");
        if (error)
            fail(qPrintable(error->description));
        const qint64 size = QFileInfo(*target.value).size();
        // Gone, so that the next round fetches again.
        QFile::remove(*target.value);
        if (size != expected)
            fail("the saved file has the wrong size");
        if (QFileInfo::exists(*cached.value))
            fail("the download was written into the photo cache as well");
    }
    simulator.terminate();
    simulator.waitForFinished(5000);
    const double seconds = *std::min_element(oursSeconds.begin(), oursSeconds.end());
    const double plainBest = *std::min_element(plainSeconds.begin(), plainSeconds.end());

    std::printf("download %dMB %.2f s, %.1f MB/s (%s)\n", mebibytes, seconds,
                double(expected) / 1e6 / seconds, hwm ? "VmHWM" : "sampled VmRSS");
    // The 1 GiB run is the one compared against its target; other sizes say
    // their own.
    const QByteArray label =
        mebibytes == 1024 ? QByteArrayLiteral("1GB") : QByteArray::number(mebibytes) + "MB";
    std::printf("download %s peak-above-base MB %.1f\n", label.constData(),
                double(peakKiB - baseKiB) / 1024.0);
    std::printf("plain client (one reused buffer, one file written as it arrives, fsync) "
                "%.2f s, %.1f MB/s; best of two each, alternating\n",
                plainBest, double(expected) / 1e6 / plainBest);
    std::printf("ratio download-%s %.3f\n", label.constData(), plainBest / seconds);
    return 0;
}
