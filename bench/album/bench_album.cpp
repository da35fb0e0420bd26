// The album against simulated cards of 1,000, 5,000 and 20,000 files, as a
// user meets it: from opening the pane until the first screenful shows its
// thumbnails; with --scroll also scrolled end to end a screen at a time until
// every cell it passed has its thumbnail (about 2 s per 1,000 files). Each
// size runs in a process of its own, so that each peak is its own. Prints
//   album files N first-thumbnails SECONDS peak MB
// per size (peak: the process's peak resident memory) and the growth from
// the smallest to the largest card.
//
//   bench_album [--scroll] [files ...]
#include "AlbumCells.h"
#include "TestEnvironment.h"
#include "library/AlbumThumbnailChain.h"
#include "screens/album/AlbumGridModel.h"
#include "screens/album/AlbumViewController.h"
#include "sim/CardStore.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/ZunoStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QLoggingCategory>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {
constexpr int kWaitMs = 600000;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
#ifdef __APPLE__
    return double(usage.ru_maxrss) / (1024.0 * 1024.0); // bytes
#else
    return double(usage.ru_maxrss) / 1024.0; // kilobytes
#endif
}

// Runs the event loop until `done` holds: a real loop, not QTest's wait,
// which sleeps between rounds and would stretch every hop of the chain.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    bool reached = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        reached = done();
        if (reached || waited.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    return reached;
}

} // namespace

// One card size in this process; what it prints is its result.
int runOne(int argc, char* argv[], int kFiles, bool scroll) {
    isolateUserStores();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    ZunoStyle::apply(app);
    CardLayout layout;
    layout.kind = CardLayout::Kind::Files;
    layout.fileCount = kFiles;
    CardStore::setLayoutForNewCards(layout);
    SimulatedBox box;
    if (!box.start()) {
        std::fprintf(stderr, "cannot start the simulated box\n");
        return 1;
    }

    QWidget window;
    window.resize(1200, 800);
    QElapsedTimer clock;
    clock.start();
    auto* album = new AlbumViewController(&window);
    album->setGeometry(window.rect());
    window.show();
    QListView* grid = album->grid();
    if (!waitUntil([&] { return album->gridModel()->rowCount() == kFiles; }, kWaitMs)) {
        std::fprintf(stderr, "the card was not listed (%d files)\n",
                     album->gridModel()->rowCount());
        return 1;
    }
    if (!waitUntil([&] { return visibleCellsHaveThumbnails(grid); }, kWaitMs)) {
        std::fprintf(stderr, "the first thumbnails did not come\n");
        return 1;
    }
    const double firstSeconds = clock.elapsed() / 1000.0;

    std::printf("album files %d first-thumbnails %.3f peak %.1f MB\n", kFiles, firstSeconds,
                peakMegabytes());
    std::fflush(stdout);
    if (!scroll)
        return 0;

    // A screen at a time to the end, each screen waited for.
    QScrollBar* bar = grid->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + grid->viewport()->height());
        if (!waitUntil([&] { return visibleCellsHaveThumbnails(grid); }, kWaitMs)) {
            std::fprintf(stderr, "thumbnails stopped at %d of %d\n", bar->value(), bar->maximum());
            return 1;
        }
        grid->viewport()->repaint();
    }
    const double endSeconds = clock.elapsed() / 1000.0;

    std::printf("album files %d scrolled to the end after %.3f s (listed in list order, one "
                "thumbnail request at a time)\n",
                kFiles, endSeconds);
    return 0;
}

int main(int argc, char* argv[]) {
    if (argc > 2 && qstrcmp(argv[1], "--one") == 0)
        return runOne(argc, argv, std::atoi(argv[2]),
                      argc > 3 && qstrcmp(argv[3], "--scroll") == 0);
    bool scroll = false;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--scroll") == 0)
            scroll = true;
        else if (std::atoi(argv[i]) > 0)
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {1000, 5000, 20000};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<double> firsts;
    for (const int files : sizes) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("--one"), QString::number(files)};
        if (scroll)
            arguments << QStringLiteral("--scroll");
        one.start(QString::fromLocal8Bit(argv[0]), arguments);
        if (!one.waitForFinished(kWaitMs) || one.exitCode() != 0) {
            std::fprintf(stderr, "the album of %d files failed\n", files);
            return 1;
        }
        const QByteArray out = one.readAllStandardOutput();
        std::fputs(out.constData(), stdout);
        std::fflush(stdout);
        // "album files N first-thumbnails SECONDS peak MB MB"
        firsts.push_back(out.split(' ').value(4).toDouble());
    }
    if (sizes.size() > 1)
        std::printf("album growth first-thumbnails %d-vs-%d %.2f (files %.0fx)\n", sizes.back(),
                    sizes.front(), firsts.back() / firsts.front(),
                    double(sizes.back()) / sizes.front());
    return 0;
}
