// The virtual card's cost: making a picture (JPEG with EXIF, RAW, thumbnail)
// and fetching a full file through the link from the simulated box.
//
//   bench_card [iterations (default 20)]

#include "TestEnvironment.h"
#include "link/commands/GetCameraListSocketClient.h"
#include "link/commands/GetCameraPhotoSocketClient.h"
#include "sim/CardMedia.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Calls the work with 0 up to iterations - 1 and returns the mean per call, so the count must be
// above zero; main makes sure of that.
double millisecondsPer(int iterations, const std::function<void(int)>& work) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i)
        work(i);
    return double(timer.nsecsElapsed()) / 1e6 / iterations;
}

// Runs this thread's event loop until `start`'s completion calls the given
// quit (from whichever thread it runs on); a wait on the completion itself,
// so the figure holds no polling step. The completion writes into the
// caller's frame: never leave before it ran.
void waitFor(const std::function<void(std::function<void()> quit)>& start) {
    QEventLoop loop;
    std::atomic<bool> finished{false};
    start([&] {
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!finished)
        loop.exec();
    if (!finished) {
        std::fprintf(stderr, "the box did not answer\n");
        std::exit(1);
    }
}

// One full-file fetch, waited for; the number of bytes, or -1.
qint64 fetch(const QString& entry) {
    qint64 size = -1;
    waitFor([&](std::function<void()> quit) {
        GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(
            GetCameraPhotoSocketClient::kFullFileCode, entry,
            [&size, quit](std::optional<QByteArray> bytes, OptionalError error) {
                size = error || !bytes ? -1 : bytes->size();
                quit();
            });
    });
    return size;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    const int iterations = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    CardShot shot;
    shot.make = QStringLiteral("Canon Inc.");
    shot.model = QStringLiteral("Canon EOS 80D");
    qint64 jpegBytes = 0;
    const double jpegMs = millisecondsPer(
        iterations, [&](int i) { jpegBytes = CardMedia::jpeg(shot, quint32(i)).size(); });
    const double rawMs =
        millisecondsPer(iterations, [&](int i) { CardMedia::raw(shot, quint32(i)); });
    const double thumbMs =
        millisecondsPer(iterations, [&](int i) { CardMedia::thumbnail(quint32(i)); });
    std::printf("make JPEG %dx%d with EXIF: %.2f ms (%lld bytes)\n",
                CardMedia::kPictureSize.width(), CardMedia::kPictureSize.height(), jpegMs,
                static_cast<long long>(jpegBytes));
    std::printf("make RAW (TIFF with EXIF): %.3f ms\n", rawMs);
    std::printf("make thumbnail: %.3f ms\n", thumbMs);

    isolateUserStores();
    SimulatedBox box;
    if (!box.start()) {
        std::fprintf(stderr, "cannot start the simulated box\n");
        return 1;
    }
    QString entry;
    waitFor([&](std::function<void()> quit) {
        GetCameraListSocketClient::sharedClient().getCameraList(
            [&entry, quit](std::optional<QStringList> files, OptionalError) {
                entry = files && !files->isEmpty() ? files->first() : QString();
                quit();
            });
    });
    if (entry.isEmpty()) {
        std::fprintf(stderr, "the card is empty\n");
        return 1;
    }
    QElapsedTimer first;
    first.start();
    const qint64 size = fetch(entry);
    std::printf("first 1013 fetch (made on demand): %.2f ms, %lld bytes\n",
                double(first.nsecsElapsed()) / 1e6, static_cast<long long>(size));
    qint64 total = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i)
        total += std::max<qint64>(0, fetch(entry));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("cached 1013 fetch: %.2f ms each, %.1f MB/s\n", seconds * 1000 / iterations,
                double(total) / 1e6 / seconds);
    return 0;
}
