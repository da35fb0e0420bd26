// Takes pictures in as the capture intake does, without end, through the
// file manager: a capture thumbnail (file, then record), then the picture
// into the photo cache (file, then record). Prints the number of each one
// done; the catalogue test kills it at random.
#include "base/ZUNODefaults.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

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
    ZUNODefaults::setCameraModel(QStringLiteral("Kill Test"));
    ZUNOFileManager files(catalogue);
    const QByteArray picture(512 * 1024, 'p');
    for (qint64 i = args.at(2).toLongLong();; ++i) {
        const QString entry = QStringLiteral("%1,/DCIM/100CANON/IMG_%1.JPG").arg(i);
        if (!files.storeCaptureCacheWithData(QByteArray("thumbnail"), entry).ok())
            return 1;
        if (!files.storePhotoWithData(picture, entry).ok())
            return 1;
        std::printf("%lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}
