// Records captures into a catalogue without end and prints the number of
// each one whose save has returned; the durability test kills it at random.
#include "storage/ZUNODataManager.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    ZUNODataManager catalogue(args.at(1));
    if (catalogue.open())
        return 1;
    for (qint64 i = args.at(2).toLongLong();; ++i) {
        const CardEntry entry =
            CardEntry::fromBox(QStringLiteral("%1,/DCIM/100CANON/IMG_%1.JPG").arg(i));
        if (catalogue.increaseCaptureWithCachePath(QStringLiteral("/cache/%1").arg(i), entry))
            return 1;
        // Every fourth capture is stored again, as a repeated event would.
        if (i % 4 == 0 &&
            catalogue.increaseCaptureWithCachePath(QStringLiteral("/cache/again/%1").arg(i), entry))
            return 1;
        std::printf("%lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}
