// Records 10,000 captures in a fresh catalogue and looks them up, reporting
// the time per operation and how lookups grow from 1,000 to 10,000 records.
#include "storage/ZUNODataManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

CardEntry entry(int n) {
    return CardEntry::fromBox(QStringLiteral("%1,/DCIM/100CANON/IMG_%1.JPG").arg(n));
}

// Records captures [from, to); microseconds per capture.
double record(ZUNODataManager& catalogue, int from, int to) {
    QElapsedTimer timer;
    timer.start();
    for (int n = from; n < to; ++n) {
        if (catalogue.increaseCaptureWithCachePath(QStringLiteral("/cache/%1").arg(n), entry(n))) {
            std::fprintf(stderr, "recording failed at %d\n", n);
            std::exit(1);
        }
    }
    return double(timer.nsecsElapsed()) / 1000.0 / (to - from);
}

// Microseconds per lookup of a random stored capture.
double lookUp(ZUNODataManager& catalogue, int stored, int lookups) {
    QRandomGenerator random(42);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lookups; ++i) {
        if (!catalogue.captureWithCaptureID(entry(random.bounded(stored)))) {
            std::fprintf(stderr, "lookup failed\n");
            std::exit(1);
        }
    }
    return double(timer.nsecsElapsed()) / 1000.0 / lookups;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ZUNODataManager catalogue(dir.filePath(QStringLiteral("ZUNOCoreData.sqlite")));
    if (catalogue.open())
        return 1;
    constexpr int kLookups = 5000;

    const double firstRecords = record(catalogue, 0, 1000);
    const double lookups1k = lookUp(catalogue, 1000, kLookups);
    const double moreRecords = record(catalogue, 1000, 10000);
    const double lookups10k = lookUp(catalogue, 10000, kLookups);

    QElapsedTimer timer;
    timer.start();
    const qsizetype shown = catalogue.allThumbArray().size();
    const double listMs = double(timer.nsecsElapsed()) / 1e6;
    // With the thumbnail list in memory each capture also finds its place in it.
    const double withList = record(catalogue, 10000, 11000);

    std::printf("record capture (first 1,000)      %8.1f us/op\n", firstRecords);
    std::printf("record capture (1,000 to 10,000)  %8.1f us/op\n", moreRecords);
    std::printf("record capture (with thumb list)  %8.1f us/op\n", withList);
    std::printf("look up capture, 1,000 stored     %8.2f us/op\n", lookups1k);
    std::printf("look up capture, 10,000 stored    %8.2f us/op\n", lookups10k);
    std::printf("lookup growth 1,000 -> 10,000     %8.2fx\n", lookups10k / lookups1k);
    std::printf("build thumbnail list (%lld)       %8.1f ms\n", static_cast<long long>(shown),
                listMs);
    return 0;
}
