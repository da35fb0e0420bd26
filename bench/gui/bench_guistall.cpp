// How long the GUI thread is kept from its events while the real window
// (offscreen widgets) does its heaviest work with the caches, one step after
// the other: the capture workspace reviews a 24 MP JPEG, a 2 GB movie is
// copied from the photo cache into the download folder, the EXIF window
// opens a 60 MB RAW file, and the album fills with 5,000 cached thumbnails
// (listed, then scrolled a screen at a time to the end). A 1 ms timer on the
// GUI thread records the gap between its ticks. Prints
//   gui-stall max MS p99 MS
// over all steps, and on stderr each step's figures beside those of the same
// timer with the window idle: the floor the timer itself reaches. The
// fixtures are made at run time in the process's own temporary home.
#include "AlbumCells.h"
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "library/AlbumThumbnailChain.h"
#include "link/commands/GetCameraListSocketClient.h"
#include "screens/album/AlbumGridModel.h"
#include "screens/album/AlbumViewController.h"
#include "screens/album/ExifView.h"
#include "screens/album/ExifWindowController.h"
#include "screens/capture/CaptureViewController.h"
#include "screens/capture/LiveViewAreaView.h"
#include "sim/CardMedia.h"
#include "sim/CardStore.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/ZunoStyle.h"

#include "BenchMeasure.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QListView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <vector>

namespace {

constexpr int kFiles = 5000;
constexpr int kWaitMs = 120000;
constexpr qint64 kMovieBytes = qint64(2) << 30;
constexpr qint64 kRawBytes = qint64(60) << 20;
const QString kReview = QStringLiteral("9000,/DCIM/100CANON/IMG_9000.JPG");
const QString kMovie = QStringLiteral("9001,/DCIM/100CANON/MVI_9001.MOV");
const QString kRaw = QStringLiteral("9002,/DCIM/100CANON/IMG_9002.CR2");

// The gaps between the ticks of a 1 ms timer on this thread, in ms.
class Watchdog {
public:
    Watchdog() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_gaps.push_back(double(now - m_last) / 1e6);
            m_last = now;
        });
    }
    void start() {
        m_gaps.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    std::vector<double> stop() {
        m_timer.stop();
        // The time since the last tick counts too: a stall at the very end.
        m_gaps.push_back(double(m_clock.nsecsElapsed() - m_last) / 1e6);
        return m_gaps;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_gaps;
};

struct Step {
    const char* name;
    std::vector<double> gaps;
    double seconds = 0;
};

double maxOf(const std::vector<double>& gaps) {
    return quantile(gaps, 1.0);
}

bool writeFile(const QString& path, const QByteArray& bytes, qint64 size = -1) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return size < 0 || file.resize(size);
}

// A 24 MP picture with detail everywhere (a smooth gradient compresses to
// nothing and decodes unrealistically fast), with the card's EXIF segment.
QByteArray bigJpeg(const CardShot& shot) {
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator noise(24);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 n = noise.generate() & 0x3f;
            line[x] = qRgb((x / 24 + n) & 0xff, (y / 16 + n) & 0xff, ((x + y) / 40 + n) & 0xff);
        }
    }
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    // The card's picture starts with its APP1 (EXIF) segment after the SOI.
    const QByteArray tagged = CardMedia::jpeg(shot, 1);
    if (tagged.size() < 6 || quint8(tagged.at(2)) != 0xff || quint8(tagged.at(3)) != 0xe1)
        return plain;
    const int length = (quint8(tagged.at(4)) << 8) | quint8(tagged.at(5));
    return plain.left(2) + tagged.mid(2, 2 + length) + plain.mid(2);
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_guistall: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    isolateUserStores();
    QApplication app(argc, argv);
    ZunoStyle::apply(app);
    CardLayout layout;
    layout.kind = CardLayout::Kind::Files;
    layout.fileCount = kFiles;
    CardStore::setLayoutForNewCards(layout);
    SimulatedBox box;
    if (!box.start())
        return fail("cannot start the simulated box");
    identifyAs(QStringLiteral("Canon"), QStringLiteral("Canon EOS 80D"));
    RunFlags::sharedInstance().setCurrConnStatus(2);
    ZUNODefaults::setExif(1);
    ZUNOFileManager& files = ZUNOFileManager::sharedInstance();
    const QString downloads = QDir(userStoresRoot()).filePath(QStringLiteral("Downloads"));
    QDir().mkpath(downloads);
    files.setDirImageDownload(downloads);

    // --- fixtures ------------------------------------------------------------
    QStringList entries;
    bool listed = false;
    GetCameraListSocketClient::sharedClient().getCameraList(
        [&](std::optional<QStringList> list, OptionalError) {
            entries = list.value_or(QStringList());
            listed = true;
        });
    if (!runUntil([&] { return listed; }, kWaitMs) || entries.size() < kFiles)
        return fail("the card was not listed");
    const QByteArray thumbnail = CardMedia::thumbnail(7);
    for (const QString& entry : std::as_const(entries)) {
        const auto path = files.thumbImagePathWithRemotePath(entry);
        if (!path.ok() || !writeFile(*path.value, thumbnail))
            return fail("cannot write the cached thumbnails");
    }
    CardShot shot;
    shot.make = QStringLiteral("Canon");
    shot.model = QStringLiteral("Canon EOS 80D");
    shot.dateTime = CardShot::clockDateTime(0);
    if (!writeFile(*files.localOriginalImagePathWithRemotePath(kReview).value, bigJpeg(shot)) ||
        !files.storeCaptureCacheWithData(CardMedia::thumbnail(3), kReview).ok())
        return fail("cannot write the reviewed picture");
    const auto reviewed =
        ZUNODataManager::sharedInstance().captureWithCaptureID(CardEntry::fromBox(kReview));
    // The movie is sparse; the RAW file is written whole, so that reading it
    // costs what reading a real one does.
    QByteArray raw = CardMedia::raw(shot, 5);
    const qsizetype header = raw.size();
    raw.resize(kRawBytes);
    for (qsizetype at = header; at < raw.size(); at += 4096)
        raw[at] = char(at >> 12);
    if (!reviewed ||
        !writeFile(*files.localOriginalImagePathWithRemotePath(kMovie).value, {}, kMovieBytes) ||
        !writeFile(*files.localOriginalImagePathWithRemotePath(kRaw).value, raw))
        return fail("cannot write the cached movie and RAW file");
    raw.clear();

    QWidget window;
    window.resize(1600, 900);
    auto* row = new QHBoxLayout(&window);
    auto* workspace = new CaptureViewController(&window);
    row->addWidget(workspace, 1);
    window.show();
    if (!runUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                  kWaitMs))
        return fail("the window was not shown");
    workspace->viewDidAppear();

    // --- steps ---------------------------------------------------------------
    Watchdog watchdog;
    QElapsedTimer clock;
    std::vector<Step> steps;
    const auto measure = [&](const char* name, const std::function<bool()>& step) {
        clock.start();
        watchdog.start();
        const bool ok = step();
        steps.push_back({name, watchdog.stop(), double(clock.elapsed()) / 1000.0});
        return ok;
    };

    if (!measure("idle", [] { return !runUntil([] { return false; }, 1000); }))
        return fail("the idle loop ended early");

    bool reviewDone = false;
    QObject::connect(workspace, &CaptureViewController::reviewShown,
                     [&](bool full) { reviewDone = reviewDone || full; });
    if (!measure("review",
                 [&] {
                     return workspace->openReview(*reviewed) &&
                            runUntil([&] { return reviewDone; }, kWaitMs);
                 }) ||
        workspace->liveView()->still().isNull())
        return fail("the review did not show the picture");
    const QSize still = workspace->liveView()->still().size();

    bool copied = false;
    OptionalStorageError copyError;
    QString download;
    if (!measure("copy",
                 [&] {
                     files.saveMediaToMacWithRemotePath(
                         kMovie, [&](const StorageResult<QString>& saved) {
                             copyError = saved.error;
                             download = saved.value.value_or(QString());
                             copied = true;
                         });
                     return runUntil([&] { return copied; }, kWaitMs);
                 }) ||
        copyError)
        return fail("the movie was not copied");
    const bool copiedWhole = QFileInfo(download).size() == kMovieBytes;
    QFile::remove(download);
    if (!copiedWhole)
        return fail("the movie's copy is not whole");

    ExifWindowController* exif = nullptr;
    if (!measure("exif",
                 [&] {
                     // The window starts loading its first page as it is made.
                     exif = new ExifWindowController({kRaw}, files, &window);
                     exif->show();
                     return runUntil([&] { return !exif->currentView()->isLoading(); }, kWaitMs);
                 }) ||
        exif->currentView()->valueText(QStringLiteral("deviceLabel")).isEmpty())
        return fail("the EXIF page of the RAW file did not load");
    exif->close();

    AlbumViewController* album = nullptr;
    if (!measure("album", [&] {
            album = new AlbumViewController(&window);
            row->addWidget(album, 1);
            QListView* grid = album->grid();
            if (!runUntil(
                    [&] {
                        return album->gridModel()->rowCount() == kFiles && !album->isListing() &&
                               !album->thumbnailChain()->isRunning() &&
                               visibleCellsHaveThumbnails(grid);
                    },
                    kWaitMs))
                return false;
            QScrollBar* bar = grid->verticalScrollBar();
            while (bar->value() < bar->maximum()) {
                bar->setValue(bar->value() + grid->viewport()->height());
                if (!runUntil([&] { return visibleCellsHaveThumbnails(grid); }, kWaitMs))
                    return false;
            }
            return true;
        }))
        return fail("the album did not fill with its thumbnails");
    workspace->viewWillDisappear();

    // --- report --------------------------------------------------------------
    std::vector<double> all;
    for (const Step& step : steps) {
        std::fprintf(stderr, "  %-6s max %7.2f ms  p99 %6.2f ms  ticks %6zu  %6.2f s\n", step.name,
                     maxOf(step.gaps), quantile(step.gaps, 0.99), step.gaps.size(), step.seconds);
        if (std::string_view(step.name) != "idle")
            all.insert(all.end(), step.gaps.begin(), step.gaps.end());
    }
    std::fprintf(stderr, "  (review shown at %dx%d; idle: the timer alone, the floor)\n",
                 still.width(), still.height());
    std::printf("gui-stall max %.2f p99 %.2f\n", maxOf(all), quantile(all, 0.99));
    return 0;
}
