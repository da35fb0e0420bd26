// The album against a simulated card of 5,000 files, as a user meets it:
// from opening the pane until the first screenful shows its thumbnails, then
// scrolled end to end a screen at a time until every cell it passed has its
// thumbnail. Prints
//   album files 5000 first-thumbnails SECONDS peak MB
// (peak: the process's peak resident memory) and the full time on a second
// line. Run with QT_QPA_PLATFORM=offscreen where there is no display.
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
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {
constexpr int kFiles = 5000;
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

int main(int argc, char* argv[]) {
    isolateUserStores();
    QApplication app(argc, argv);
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

    std::printf("album files %d first-thumbnails %.3f peak %.1f MB\n", kFiles, firstSeconds,
                peakMegabytes());
    std::printf("album files %d scrolled to the end after %.3f s (listed in list order, one "
                "thumbnail request at a time)\n",
                kFiles, endSeconds);
    return 0;
}
