// A session's work for one picture that is whole on disk, against the same
// work written directly with exiv2 and POSIX calls. Per picture (a 24 MP-
// sized JPEG of about 3 MB with a camera's EXIF):
//   ours = SessionFiler::file: the EXIF read, the name from
//     "{session}/{date:yyyyMMdd}_{counter:4}_{original}.{ext}", the folder
//     made, the move under the free-name rule, the sidecar with creator,
//     copyright, caption and keywords;
//   reference = Exiv2::ImageFactory::open + readMetadata for
//     DateTimeOriginal, the name formatted, mkdir, link + unlink, an
//     XmpData of the four fields encoded by XmpParser, written to a
//     temporary file, fsync'ed and renamed, and the folder fsync'ed (the
//     durability our writes give).
// Alternating batches; prints each median, then
//   session filing-vs-exiv2 R
//
//   bench_filing [pictures per batch (default 40)]
#include "session/SessionFiler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBatches = 6; // per side, after one each to warm up

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_filing: %s\n", what);
    std::exit(1);
}

QByteArray pictureBytes() {
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | ((x * 3 + y) & 0xff) << 16 | (random.generate() & 0x3f) << 8 |
                      (y & 0xff);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    if (!image.save(path, "JPEG", 90))
        fail("cannot make the picture");
    auto file = Exiv2::ImageFactory::open(path.toStdString());
    file->readMetadata();
    Exiv2::ExifData& exif = file->exifData();
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS 5D Mark IV";
    exif["Exif.Photo.DateTimeOriginal"] = "2027:01:04 17:05:09";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(100);
    file->writeMetadata();
    QFile read(path);
    if (!read.open(QIODevice::ReadOnly))
        fail("cannot read the picture");
    return read.readAll();
}

void place(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail("cannot place a picture");
}

bool writeDurably(const QByteArray& folder, const QByteArray& name, const std::string& data) {
    const QByteArray temporary = folder + "/.tmp-" + name;
    const QByteArray target = folder + '/' + name;
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok =
        ::write(fd, data.data(), data.size()) == ssize_t(data.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return ok && ::rename(temporary.constData(), target.constData()) == 0;
}

void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The same work as SessionFiler::file, as exiv2's and POSIX's users write it.
void reference(const QString& path, const QString& root, int counter) {
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    const auto taken = image->exifData().findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    std::string date = taken != image->exifData().end() ? taken->toString() : std::string();
    date.erase(std::remove(date.begin(), date.end(), ':'), date.end());
    const QByteArray folder = QFile::encodeName(root) + "/Studio";
    ::mkdir(folder.constData(), 0755);
    char name[128];
    std::snprintf(name, sizeof name, "%s_%04d_IMG_%04d.JPG", date.substr(0, 8).c_str(), counter,
                  counter);
    const QByteArray target = folder + '/' + name;
    if (::link(QFile::encodeName(path).constData(), target.constData()) != 0 ||
        ::unlink(QFile::encodeName(path).constData()) != 0)
        fail("reference: cannot move");
    Exiv2::XmpData xmp;
    auto creator = Exiv2::Value::create(Exiv2::xmpSeq);
    creator->read("Ana Ruiz");
    xmp.add(Exiv2::XmpKey("Xmp.dc.creator"), creator.get());
    xmp["Xmp.dc.rights"] = "lang=x-default (c) 2027 Ana Ruiz";
    xmp["Xmp.dc.description"] = "lang=x-default Spring catalogue";
    auto subject = Exiv2::Value::create(Exiv2::xmpBag);
    subject->read("studio");
    subject->read("spring");
    xmp.add(Exiv2::XmpKey("Xmp.dc.subject"), subject.get());
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp) != 0 ||
        !writeDurably(folder, QByteArray(name) + ".xmp", packet))
        fail("reference: cannot write the sidecar");
    syncFolder(folder);
}

void ours(const QString& path, const QString& root, int counter) {
    static const NameTemplate pattern =
        *NameTemplate::parse(
             QStringLiteral("{session}/{date:yyyyMMdd}_{counter:4}_{original}.{ext}"))
             .nameTemplate;
    SessionFiler::Request request;
    request.path = path;
    request.folder = root;
    request.nameTemplate = pattern;
    request.facts.session = QStringLiteral("Studio");
    request.facts.arrived = QDateTime::currentDateTime();
    request.facts.counter = counter;
    request.facts.setCameraName(QStringLiteral("IMG_%1.JPG").arg(counter, 4, 10, QChar(u'0')));
    request.metadata = {QStringLiteral("Ana Ruiz"),
                        QStringLiteral("(c) 2027 Ana Ruiz"),
                        QStringLiteral("Spring catalogue"),
                        {QStringLiteral("studio"), QStringLiteral("spring")},
                        std::nullopt,
                        {}};
    request.writeSidecar = true;
    const auto outcome = SessionFiler::file(request);
    if (!outcome.problems.isEmpty() || !outcome.path.endsWith(QStringLiteral(".JPG")))
        fail("ours: the picture was not filed");
}

// Milliseconds per picture of one batch: the pictures are placed first
// (not timed), then filed.
double batch(const QByteArray& bytes, int count, bool useOurs) {
    QTemporaryDir root;
    std::vector<QString> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(root.filePath(QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QChar(u'0'))));
        place(paths.back(), bytes);
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        (useOurs ? ours : reference)(paths[i], root.path(), i + 1);
    return timer.nsecsElapsed() / 1e6 / count;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 40;
    if (count < 1)
        fail("the batch needs at least one picture");
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
    const QByteArray bytes = pictureBytes();
    batch(bytes, count, true);
    batch(bytes, count, false);
    std::vector<double> mine, theirs;
    for (int i = 0; i < kBatches; ++i) {
        mine.push_back(batch(bytes, count, true));
        theirs.push_back(batch(bytes, count, false));
    }
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    const double a = mine[mine.size() / 2];
    const double b = theirs[theirs.size() / 2];
    std::printf("picture %.1f MB, %d per batch\n", bytes.size() / 1e6, count);
    std::printf("ours %.3f ms per picture, reference %.3f ms\n", a, b);
    std::printf("session filing-vs-exiv2 %.2f\n", a / b);
    return 0;
}
