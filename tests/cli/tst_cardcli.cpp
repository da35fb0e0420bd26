// zuno-cli's capture and card commands, run as a separate process against a
// simulated box in this process, so a test can shape what the box reports.
#include "CliProcess.h"
#include "FullDisk.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"
#include "sim/CardStore.h"
#include "wire/WireFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <exiv2/exiv2.hpp>

namespace {

// Builds a raw reply with the size taken from the body. An empty body with code 2003 gives the
// header text 2003,0,0 and nothing after it.
QByteArray reply(const QByteArray& code, const QByteArray& body) {
    return WireFormat::encodeHeaderField(code + "," + QByteArray::number(body.size()) + ",0") +
           body;
}

// Returns the camera make from the Exif data. A missing tag and a file that Exiv2 cannot read both
// give an empty string, so a comparison with a real make fails in either case.
QString exifMake(const QString& path) {
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        const auto it = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Make"));
        return it == image->exifData().end() ? QString() : QString::fromStdString(it->toString());
    } catch (const Exiv2::AnyError&) {
        return {};
    }
}

// Every file below a folder, relative to it.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Temporary files of a writer anywhere below `folder`.
QStringList temporariesBelow(const QString& folder) {
    // The names start with a dot, so Hidden is required to find them. The paths keep the folder as
    // prefix, so results from two folders can be joined into one list.
    QStringList found;
    QDirIterator it(folder, {u".zuno-*"_qs}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Sorted because the iterator promises no order. Hidden makes a leftover temporary file show up,
// and System a link without a target, so an exact comparison with the expected names also rules
// those out. A missing folder gives an empty list.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// One CLI home, one box and one port serve all the tests; init() gives each test a reset box with
// a known card and a new work folder. A test may shape the box with raw replies, faults or another
// card layout, runs the CLI, and then checks the exit code, the files below the work folder and
// the requests logged. Exit code 1 stands for a local write that failed, 2 for bad arguments and 4
// for an error from the box.
class TestCardCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void captureDownloadsTheNewPicture();
    void captureWithoutDownload();
    void listThumbDownloadDelete();
    void hostileEntriesAreRefused_data();
    void hostileEntriesAreRefused();
    void downloadNeverOverwritesWithoutForce();
    void oneNameFromTwoFoldersKeepsBoth_data();
    void oneNameFromTwoFoldersKeepsBoth();
    void plantedLinksAreNeverWrittenThrough_data();
    void plantedLinksAreNeverWrittenThrough();
    void fullDiskFailsAndKeepsOldFiles();
    void brokenTransferLeavesNoFile_data();
    void brokenTransferLeavesNoFile();
    void largeMovieDownloadsWholeOrNotAtAll();
    void signalLeavesNoPartialFile_data();
    void signalLeavesNoPartialFile();
    void fileSizeLimitIsReported();
    void burstBatteryBulb();
    void argumentErrors_data();
    void argumentErrors();

private:
    using Run = CliProcess::Run;
    Run run(const QStringList& arguments);
    // The entries on the card, as `ls` lists them.
    QStringList cardEntries();
    BoxSimulator* box() const { return m_host.simulator(); }

    // Shared by all tests, so its home keeps what earlier ones saved there.
    // signalLeavesNoPartialFile expects no IMG_0001.JPG in its Pictures folder, so a new test must
    // not complete that download into the default folder.
    CliProcess m_cli;
    BoxSimulatorHost m_host;
    quint16 m_port = 0;
    // Replaced in init(), which also deletes the previous test's folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_work;
};

void TestCardCli::initTestCase() {
    m_port = m_host.start();
    QVERIFY(m_port != 0);
}

void TestCardCli::init() {
    // The layout applies to cards created afterwards, so it is set before the reset. Setting it
    // for every test also undoes the album or large layout that an earlier test may have left
    // behind.
    CardStore::setLayoutForNewCards(*CardLayout::parse(u"fresh"));
    QVERIFY(box()->resetTo(u"canon"_qs));
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

// Runs ls, so it adds requests to the box's log. The order is the one the CLI reports.
QStringList TestCardCli::cardEntries() {
    QStringList entries;
    for (const QJsonValue& v : run({u"ls"_qs}).json().value(u"files"_qs).toArray())
        entries << v.toString();
    return entries;
}

TestCardCli::Run TestCardCli::run(const QStringList& arguments) {
    return m_cli.runJsonAgainst(m_port, arguments);
}

void TestCardCli::captureDownloadsTheNewPicture() {
    const QString folder = m_work->filePath(u"shots"_qs);
    const Run result = run({u"capture"_qs, u"--download"_qs, folder});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QJsonArray saved = result.json().value(u"saved"_qs).toArray();
    QCOMPARE(saved.size(), 1);
    const QString path = saved.at(0).toString();
    // The folder did not exist before the run, so this also shows that the CLI creates it and puts
    // the file directly inside.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    // The fresh card holds three pictures, so the next one the camera takes is number four.
    QCOMPARE(QFileInfo(path).fileName(), u"IMG_0004.JPG"_qs);
    QVERIFY(!QImage(path, "JPEG").isNull());
    QCOMPARE(exifMake(path), u"Canon Inc."_qs);
    // Hidden files are listed too, so a temporary file left behind would fail this.
    QCOMPARE(filesBelow(folder), QStringList{u"IMG_0004.JPG"_qs});
    QVERIFY(result.err.isEmpty()); // no progress when stderr is not a terminal

    const auto log = box()->requestLog();
    // The capture request has to be the very first one of the run. This relies on the reset in
    // init() leaving an empty log.
    QCOMPARE(log.first().header, WireFormat::encodeHeaderField("1036,1"));
    QCOMPARE(log.first().content, QByteArray("0"));
}

void TestCardCli::captureWithoutDownload() {
    const Run result = run({u"capture"_qs});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.json().value(u"captured"_qs).toBool(), true);
    // Code 2003 in place of a success reply makes the same command end with the exit code for a
    // box error.
    box()->setRawReply(u"1036"_qs, reply("2003", {}));
    QCOMPARE(run({u"capture"_qs}).exitCode, 4);
}

void TestCardCli::listThumbDownloadDelete() {
    const Run list = run({u"ls"_qs});
    QCOMPARE(list.exitCode, 0);
    const QJsonArray files = list.json().value(u"files"_qs).toArray();
    QCOMPARE(files.size(), 3);
    const QString entry = files.at(1).toString();
    QVERIFY(entry.endsWith(u"/DCIM/100CANON/IMG_0002.JPG"_qs));

    const QString thumb = m_work->filePath(u"t.jpg"_qs);
    QCOMPARE(run({u"thumb"_qs, entry, u"-o"_qs, thumb}).exitCode, 0);
    const QImage small(thumb, "JPEG");
    QVERIFY(!small.isNull());
    // The two widths tell the transfers apart: the thumbnail is below 400 pixels, the downloaded
    // picture further down above 1000.
    QVERIFY(small.width() < 400);
    QVERIFY(run({u"thumb"_qs, entry, u"-o"_qs, thumb}).exitCode != 0); // exists

    const QString folder = m_work->filePath(u"dl"_qs);
    // Two entries in one run, to show that one command saves several files into the folder.
    const Run download = run({u"download"_qs, entry, files.at(2).toString(), u"-o"_qs, folder});
    QVERIFY2(download.exitCode == 0, download.err.constData());
    QCOMPARE(filesBelow(folder), (QStringList{u"IMG_0002.JPG"_qs, u"IMG_0003.JPG"_qs}));
    QVERIFY(QImage(QDir(folder).filePath(u"IMG_0002.JPG"_qs)).width() > 1000);

    QCOMPARE(run({u"delete"_qs, entry}).exitCode, 0);
    const QJsonArray after = run({u"ls"_qs}).json().value(u"files"_qs).toArray();
    QCOMPARE(after.size(), 2);
    // The count alone would not show that the right picture went, so the deleted entry must be
    // missing by name.
    QVERIFY(!after.contains(entry));
    QCOMPARE(run({u"delete"_qs, entry}).exitCode, 4); // gone: the box's error
}

void TestCardCli::hostileEntriesAreRefused_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("expected"); // files below the work folder

    // The last component is what counts: this one lands inside the folder.
    QTest::newRow("climbing card path")
        << QByteArray("1,/DCIM/../../x.JPG") << QStringList{u"inner/dl/x.JPG"_qs};
    // Every local name follows one rule: repaired where it can be...
    QTest::newRow("backslash") << QByteArray("1,/DCIM/a\\b.JPG")
                               << QStringList{u"inner/dl/a_b.JPG"_qs};
    QTest::newRow("control character")
        << QByteArray("1,/DCIM/a\tb.JPG") << QStringList{u"inner/dl/a_b.JPG"_qs};
    // The bytes 0x85 and 0x9b are control characters in Latin-1. Each is replaced on its own,
    // hence two underscores.
    QTest::newRow("C1 control") << QByteArray("1,/DCIM/a\x85\x9b.JPG")
                                << QStringList{u"inner/dl/a__.JPG"_qs};
    // ... refused where nothing usable is left.
    QTest::newRow("dot dot") << QByteArray("1,/DCIM/..") << QStringList();
    QTest::newRow("dot") << QByteArray("1,/DCIM/.") << QStringList();
    QTest::newRow("no name") << QByteArray("1,/DCIM/") << QStringList();
    QTest::newRow("blanks and dots") << QByteArray("1,/DCIM/. .") << QStringList();
    // 252 letters and .JPG make 256 bytes, one more than common file systems allow for a name.
    QTest::newRow("too long") << "1,/DCIM/" + QByteArray(252, 'a') + ".JPG" << QStringList();
    // A single bad entry refuses the whole run: good.JPG is not saved either.
    QTest::newRow("bad one among good ones")
        << QByteArray("1,/DCIM/good.JPG\n1,/DCIM/..\n") << QStringList();
}

void TestCardCli::hostileEntriesAreRefused() {
    QFETCH(QByteArray, line);
    QFETCH(QStringList, expected);

    const QString folder = m_work->filePath(u"inner/dl"_qs);
    box()->setRawReply(u"1027"_qs, reply("2001", line));
    // replace() changes the fetched line in place, so this has to follow the 1027 reply, which
    // needs the prefix. For /DCIM/good.JPG and /DCIM/.. it strips the "1," from both lines.
    box()->setRawReply(u"1038"_qs, reply("2001", line.replace("1,", "")));
    box()->setRawReply(u"1013"_qs, reply("2001", "picture bytes"));

    const Run capture = run({u"capture"_qs, u"--download"_qs, folder});
    // Success is expected exactly when the row names a file, so a refused entry must also show in
    // the exit code.
    QCOMPARE(capture.exitCode == 0, !expected.isEmpty());
    QCOMPARE(filesBelow(m_work->path()), expected);
    if (expected.isEmpty()) {
        QVERIFY(capture.err.contains("unsafe"));
        QVERIFY(!box()->requestLog().isEmpty());
        QVERIFY(box()->requestLog().last().header.startsWith("1027")); // no fetch at all
    }

    // The same entries taken from the file list and handed to download.
    QDir(m_work->path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_work->path()));
    QStringList entries;
    for (const QJsonValue& v : run({u"ls"_qs}).json().value(u"files"_qs).toArray())
        entries << v.toString();
    QVERIFY(!entries.isEmpty());
    const Run download = run(QStringList{u"download"_qs} + entries + QStringList{u"-o"_qs, folder});
    QCOMPARE(download.exitCode == 0, !expected.isEmpty());
    QCOMPARE(filesBelow(m_work->path()), expected);
}

void TestCardCli::downloadNeverOverwritesWithoutForce() {
    const QString entry = run({u"ls"_qs}).json().value(u"files"_qs).toArray().at(0).toString();
    const QString folder = m_work->path();
    const QString path = QDir(folder).filePath(u"IMG_0001.JPG"_qs);
    {
        // The block closes the file, and so flushes it, before the CLI looks at it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const Run refused = run({u"download"_qs, entry, u"-o"_qs, folder});
    QVERIFY(refused.exitCode != 0);
    QVERIFY(refused.err.contains("--force"));
    QFile kept(path);
    // The content is compared because a refusal that had already truncated the file would still
    // leave the name in place.
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
    kept.close();

    QCOMPARE(run({u"download"_qs, entry, u"-o"_qs, folder, u"--force"_qs}).exitCode, 0);
    QVERIFY(!QImage(path, "JPEG").isNull());
    // Replacing leaves exactly one file: no numbered copy and no temporary one.
    QCOMPARE(filesBelow(folder), QStringList{u"IMG_0001.JPG"_qs});
}

void TestCardCli::oneNameFromTwoFoldersKeepsBoth_data() {
    QTest::addColumn<bool>("force");
    QTest::newRow("plain") << false;
    QTest::newRow("--force") << true;
}

// Two files of one run with one name (from two card folders) never replace
// each other, even with --force: the second takes a free name, and each
// path is reported once.
void TestCardCli::oneNameFromTwoFoldersKeepsBoth() {
    QFETCH(bool, force);
    CardStore::setLayoutForNewCards(*CardLayout::parse(u"album"));
    // init() has already created a card with the fresh layout, so the box is reset again to get
    // one with the album layout.
    QVERIFY(box()->resetTo(u"canon"_qs));
    // Two pictures named IMG_0002.JPG, in 100CANON and 101CANON.
    const QString name = u"IMG_0002.JPG"_qs;
    // The leading slash and the end anchor match the whole file name, so another name that merely
    // ends the same way is not taken for a twin.
    const QStringList twins = cardEntries().filter(QRegularExpression(u"/IMG_0002\\.JPG$"_qs));
    QCOMPARE(twins.size(), 2);
    // Drops the key and then the last component, leaving for example /DCIM/100CANON. The folders
    // must differ, or this would not be the case under test.
    QVERIFY(twins[0].section(u',', 1).section(u'/', 0, -2) !=
            twins[1].section(u',', 1).section(u'/', 0, -2));
    const QString stem = name.section(u'.', 0, 0);
    const QString folder = m_work->filePath(u"dl"_qs);

    QStringList arguments = QStringList{u"download"_qs} + twins + QStringList{u"-o"_qs, folder};
    if (force)
        arguments << u"--force"_qs;
    const Run result = run(arguments);
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QStringList saved = [&] {
        QStringList paths;
        for (const QJsonValue& v : result.json().value(u"saved"_qs).toArray())
            paths << v.toString();
        return paths;
    }();
    // The first twin keeps its name and the second becomes IMG_0002-1.JPG, in the order of the
    // arguments.
    QCOMPARE(saved, (QStringList{QDir(folder).filePath(name),
                                 QDir(folder).filePath(stem + u"-1."_qs + name.section(u'.', 1))}));
    // Each is its own card file, whole.
    for (int i = 0; i < 2; ++i) {
        // Each twin is fetched again into a folder of its own, where no name clashes, to get bytes
        // that can be attributed to one card entry.
        const QString alone = m_work->filePath(u"alone%1"_qs.arg(i));
        const Run one = run({u"download"_qs, twins[i], u"-o"_qs, alone});
        QVERIFY2(one.exitCode == 0, one.err.constData());
        QFile a(saved[i]);
        QFile b(QDir(alone).filePath(name));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }
    // If the twins had equal content, a mix-up of the two would pass the comparison above
    // unnoticed.
    QVERIFY(readFile(saved[0]) != readFile(saved[1]));
    QVERIFY(result.err.contains(QStringLiteral("%1 is taken").arg(name).toUtf8()));
}

// Three commands, two kinds of link and two settings of --force give twelve rows, each with a name
// of its own so that a failure can be told apart.
void TestCardCli::plantedLinksAreNeverWrittenThrough_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("force");
    for (const QString& command : {u"download"_qs, u"capture"_qs, u"thumb"_qs}) {
        for (const bool dangling : {true, false}) {
            for (const bool force : {false, true}) {
                const QString row = command + (dangling ? u", dangling link"_qs : u", link"_qs) +
                                    (force ? u", --force"_qs : QString());
                QTest::newRow(qPrintable(row)) << command << dangling << force;
            }
        }
    }
}

// A link planted at the target name, pointing nowhere or at a file outside
// the folder: without --force the name is taken, with it the link itself is
// replaced. Nothing appears or changes outside the folder.
void TestCardCli::plantedLinksAreNeverWrittenThrough() {
    QFETCH(QString, command);
    QFETCH(bool, dangling);
    QFETCH(bool, force);

    const QString folder = m_work->filePath(u"out"_qs);
    const QString outside = m_work->filePath(u"outside"_qs);
    QVERIFY(QDir().mkpath(folder));
    // The outside folder exists even when the link dangles. Writing through the link would then
    // succeed and create precious.JPG, which the check at the end finds.
    QVERIFY(QDir().mkpath(outside));
    const QString precious = outside + u"/precious.JPG"_qs;
    if (!dangling) {
        QFile file(precious);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const QString entry = run({u"ls"_qs}).json().value(u"files"_qs).toArray().at(0).toString();
    QStringList arguments;
    QString name;
    // The name must be the one each command will write, since the link is planted there: the first
    // card picture, the next picture the camera takes, or the file given with -o.
    if (command == u"download") {
        name = u"IMG_0001.JPG"_qs;
        arguments = {u"download"_qs, entry, u"-o"_qs, folder};
    } else if (command == u"capture") {
        name = u"IMG_0004.JPG"_qs;
        arguments = {u"capture"_qs, u"--download"_qs, folder};
    } else {
        name = u"t.jpg"_qs;
        arguments = {u"thumb"_qs, entry, u"-o"_qs, QDir(folder).filePath(name)};
    }
    if (force)
        arguments << u"--force"_qs;
    const QString link = QDir(folder).filePath(name);
    QVERIFY(QFile::link(precious, link));

    const Run result = run(arguments);
    if (force) {
        QVERIFY2(result.exitCode == 0, result.err.constData());
        // isSymLink() looks at the entry itself and isFile() follows links, so both are needed to
        // show that a regular file has taken the link's place.
        const QFileInfo replaced(link);
        QVERIFY(!replaced.isSymLink());
        QVERIFY(replaced.isFile());
        QVERIFY(!QImage(link, "JPEG").isNull());
    } else {
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("--force"), result.err.constData());
        QCOMPARE(QFileInfo(link).symLinkTarget(), precious);
    }
    // The link counts as a file here, even a dangling one. Exactly one name means that no numbered
    // copy or temporary file was added beside it.
    QCOMPARE(filesBelow(folder), QStringList{name});
    if (dangling) {
        QCOMPARE(filesBelow(outside), QStringList());
    } else {
        QFile file(precious);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
        QCOMPARE(filesBelow(outside), QStringList{u"precious.JPG"_qs});
    }
}

// A disk with no room: every writer exits 1 with the system's reason, and the
// folder keeps exactly what it had (no empty file, no temporary file).
void TestCardCli::fullDiskFailsAndKeepsOldFiles() {
    // The entries are fetched before the disk fills up, because they are needed to build the
    // commands.
    const QJsonArray files = run({u"ls"_qs}).json().value(u"files"_qs).toArray();
    const QString first = files.at(0).toString();
    const QString second = files.at(1).toString();
    const QString mountPoint = m_work->filePath(u"disk"_qs);
    QVERIFY(QDir().mkpath(mountPoint));
    FullDisk disk(mountPoint);
    const QString folder = mountPoint + u"/out"_qs;
    // Made after the FullDisk object, so that the folder lies on its file system and not in the
    // directory underneath. The old files also have to be written before fill().
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : {u"IMG_0001.JPG"_qs, u"t.jpg"_qs}) {
        QFile old(QDir(folder).filePath(name));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QStringList before = filesBelow(folder);
    QVERIFY(disk.fill());

    // The downloads and the thumbnails each run once to a new name and once with --force over an
    // old file; the capture writes a new name.
    const QList<QStringList> runs{
        {u"download"_qs, second, u"-o"_qs, folder},
        {u"download"_qs, first, u"-o"_qs, folder, u"--force"_qs},
        {u"capture"_qs, u"--download"_qs, folder},
        {u"thumb"_qs, first, u"-o"_qs, folder + u"/new.jpg"_qs},
        {u"thumb"_qs, first, u"-o"_qs, folder + u"/t.jpg"_qs, u"--force"_qs},
    };
    QList<Run> results;
    // The results are collected first and checked after the disk is no longer full. A failed
    // QVERIFY2 inside the lambda would return from the lambda alone, not from the test.
    disk.whileFull([&] {
        for (const QStringList& arguments : runs)
            results << run(arguments);
    });
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QByteArray what = runs[i].join(u' ').toUtf8();
        QVERIFY2(results[i].exitCode == 1, what + ": " + results[i].err);
        QVERIFY2(results[i].err.contains(disk.reason().toUtf8()), what + ": " + results[i].err);
    }
    QCOMPARE(filesBelow(folder), before);
    // The names alone would not show a file emptied by --force, so the old content is compared
    // too.
    for (const QString& name : before) {
        QFile old(QDir(folder).filePath(name));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
}

void TestCardCli::brokenTransferLeavesNoFile_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("reset mid body") << u"1013=reset:100"_qs;
    QTest::newRow("short body") << u"1013=short-body:100"_qs;
    QTest::newRow("box error") << u"1013=error:card busy"_qs;
}

void TestCardCli::brokenTransferLeavesNoFile() {
    QFETCH(QString, fault);
    const QString entry = run({u"ls"_qs}).json().value(u"files"_qs).toArray().at(0).toString();
    // The fault persists, so it breaks the capture's transfer below as well as this download.
    QVERIFY(box()->addFault(fault, false));
    const Run result = run({u"download"_qs, entry, u"-o"_qs, m_work->path()});
    QVERIFY(result.exitCode != 0);
    QVERIFY(result.err.startsWith("error "));
    QCOMPARE(filesBelow(m_work->path()), QStringList());

    const QString folder = m_work->filePath(u"cap"_qs);
    const Run capture = run({u"capture"_qs, u"--download"_qs, folder});
    QVERIFY(capture.exitCode != 0);
    // Counts files, not folders, so the CLI may have created the empty folder before the transfer
    // broke.
    QCOMPARE(filesBelow(m_work->path()), QStringList());
}

// A movie larger than any reply held in memory is written as it arrives:
// whole and byte for byte the card's. A second download cut off midway
// leaves the first copy as it was and no temporary file beside it.
void TestCardCli::largeMovieDownloadsWholeOrNotAtAll() {
    // 600 MiB, or 629145600 bytes. The ll suffix makes the shift 64 bits wide.
    constexpr qint64 kSize = 600ll << 20;
    CardStore::setLayoutForNewCards(*CardLayout::parse(u"large:600"));
    QVERIFY(box()->resetTo(u"canon"_qs));
    const QString entry = run({u"ls"_qs}).json().value(u"files"_qs).toArray().last().toString();
    QVERIFY(entry.endsWith(u".MOV"));
    const auto card = CardStore::existing(box()->camera());
    QVERIFY(card);
    // The recipe's seed yields the expected byte at any offset, so the saved file can be checked
    // without keeping a second copy of 600 MiB.
    const auto recipe = card->generatedFile(entry, box()->clock().nowMs());
    QVERIFY(recipe);

    const Run whole = run({u"download"_qs, entry, u"-o"_qs, m_work->path()});
    QVERIFY2(whole.exitCode == 0, whole.err.constData());
    const QString path = whole.json().value(u"saved"_qs).toArray().at(0).toString();
    // A failing check inside the lambda is recorded as a test failure but returns from the lambda
    // alone; the lines after the call still run.
    const auto check = [&] {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), kSize);
        // A byte every 7 MiB and a little, across the box's write pieces.
        for (qint64 at = 0; at < kSize; at += (7 << 20) + 4099) {
            QVERIFY(file.seek(at));
            char byte = 0;
            QVERIFY(file.getChar(&byte));
            QCOMPARE(quint8(byte), GeneratedBytes::at(recipe->seed, at));
        }
    };
    check();

    // 300 << 20 is 314572800 bytes, half of the movie, so much of the new copy has arrived when
    // the connection breaks.
    QVERIFY(box()->addFault(u"1013=reset:%1"_qs.arg(300 << 20), true));
    // Needs --force: without it the existing copy alone would make the CLI refuse, and the
    // transfer under test would not take place.
    const Run cut = run({u"download"_qs, entry, u"-o"_qs, m_work->path(), u"--force"_qs});
    QVERIFY(cut.exitCode != 0);
    QVERIFY2(cut.err.startsWith("error "), cut.err.constData());
    check();
    QCOMPARE(filesBelow(m_work->path()), QStringList{QFileInfo(path).fileName()});
}

// Three signals for two destinations, six rows. The download folder and an -o folder are both
// covered because the temporary file lies in a different place for each.
void TestCardCli::signalLeavesNoPartialFile_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("toDownloadFolder"); // or -o DIR
    for (const bool folder : {false, true}) {
        const char* where = folder ? "download folder" : "-o";
        QTest::addRow("Ctrl+C, %s", where) << int(SIGINT) << folder;
        QTest::addRow("SIGTERM, %s", where) << int(SIGTERM) << folder;
        QTest::addRow("SIGKILL, %s", where) << int(SIGKILL) << folder;
    }
}

// A signal during a download leaves no temporary file: a caught one removes
// it at once; after SIGKILL the next run into the folder does.
void TestCardCli::signalLeavesNoPartialFile() {
    QFETCH(int, signal);
    QFETCH(bool, toDownloadFolder);
    const QStringList entries = cardEntries();
    QVERIFY(entries.size() >= 2);
    const QString home = m_cli.home();
    const QString folder = m_work->filePath(u"dl"_qs);
    // The command line is built by hand because this process is started without waiting for its
    // end; run() returns only when the CLI has finished.
    const auto download = [&](const QString& entry) {
        QStringList arguments{u"--box"_qs, u"127.0.0.1:%1"_qs.arg(m_port), u"download"_qs, entry};
        if (!toDownloadFolder)
            arguments << u"-o"_qs << folder;
        return arguments;
    };
    // The CLI home outlives a test, so this rules out leftovers of an earlier row. One of those
    // would satisfy the wait below before this transfer had written anything.
    for (const QString& below : {home, m_work->path()})
        QCOMPARE(temporariesBelow(below), QStringList());
    // One byte at a time: the transfer is under way long enough to be hit.
    QVERIFY(box()->addFault(u"1013=drip:2"_qs, false));
    const auto process = m_cli.start(download(entries[0]));
    QVERIFY(process->waitForStarted());
    // Waits until a temporary file exists, which shows that the signal will hit a download in
    // progress. Both places are searched, so the same wait serves both destinations.
    QTRY_VERIFY_WITH_TIMEOUT(
        !temporariesBelow(home).isEmpty() || !temporariesBelow(m_work->path()).isEmpty(), 30000);
    QCOMPARE(::kill(pid_t(process->processId()), signal), 0);
    QVERIFY(process->waitForFinished(30000));
    // A process killed by the signal reports a crash exit; one that catches it, cleans up and
    // exits by itself must give a non-zero code.
    QVERIFY(process->exitStatus() == QProcess::CrashExit || process->exitCode() != 0);
    const QStringList left = temporariesBelow(home) + temporariesBelow(m_work->path());
    if (signal != SIGKILL) {
        QCOMPARE(left, QStringList());
    } else {
        // SIGKILL cannot be caught, so the file must still be there. If it were not, the next run
        // would have nothing to clean up and the check after it would prove nothing.
        QVERIFY(!left.isEmpty());
        // The drip fault would otherwise slow down the next download as well, which has to
        // complete.
        box()->clearFaults();
        // Uses the second entry, so that the name of the interrupted one stays absent for the
        // final checks.
        const Run next = m_cli.run(QStringList{u"--json"_qs} + download(entries[1]));
        QVERIFY2(next.exitCode == 0, next.err.constData());
        QCOMPARE(temporariesBelow(home) + temporariesBelow(m_work->path()), QStringList());
    }
    const QString name = entries[0].section(u'/', -1);
    // The final name must not appear either: a partial picture under its real name would look like
    // a finished one. Both destinations are checked in every row.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(name)));
    QVERIFY(!QFileInfo::exists(QDir(home).filePath(u"Pictures/"_qs + name)));
}

// Under a file-size limit the write fails with the system's reason instead
// of the process dying of SIGXFSZ.
void TestCardCli::fileSizeLimitIsReported() {
    CardStore::setLayoutForNewCards(*CardLayout::parse(u"large:16"));
    QVERIFY(box()->resetTo(u"canon"_qs));
    const QString entry = run({u"ls"_qs}).json().value(u"files"_qs).toArray().last().toString();
    QVERIFY(entry.endsWith(u".MOV"));
    // The limit is 10485760 bytes, below the size of the movie, so the write fails midway and not
    // at the start.
    const Run limited = m_cli.runJsonLimited(
        m_port, {u"download"_qs, entry, u"-o"_qs, m_work->path()}, 10 * 1024 * 1024);
    QCOMPARE(limited.exitCode, 1);
    // The message has to give the path the user would look for, not that of a temporary file.
    QVERIFY2(limited.err.contains("Cannot write " +
                                  QDir(m_work->path()).filePath(entry.section(u'/', -1)).toUtf8() +
                                  ": File too large"),
             limited.err.constData());
    QCOMPARE(filesBelow(m_work->path()), QStringList());
    QCOMPARE(temporariesBelow(m_work->path()), QStringList());
}

void TestCardCli::burstBatteryBulb() {
    const Run battery = run({u"battery"_qs});
    QCOMPARE(battery.exitCode, 0);
    QCOMPARE(battery.json().value(u"battery"_qs).toString(), u"75"_qs);

    // The argument starts with a dash but has to be taken as a value, not as an unknown option.
    const Run set = run({u"burst"_qs, u"-1"_qs});
    QCOMPARE(set.exitCode, 0);
    QCOMPARE(set.json().value(u"current"_qs).toInt(), 10);
    QCOMPARE(set.json().value(u"bottom"_qs).toInt(), 1);
    QCOMPARE(set.json().value(u"top"_qs).toInt(), 100);
    QCOMPARE(run({u"burst"_qs, u"500"_qs}).exitCode, 4); // out of the camera's range
    // Reads the value back after the refused 500, which lies above the top of 100, to show that it
    // is still 10.
    QCOMPARE(run({u"burst"_qs}).json().value(u"current"_qs).toInt(), 10);

    // No new files before the exposure, so the single one found afterwards must come from it.
    QCOMPARE(run({u"events"_qs}).json().value(u"files"_qs).toArray().size(), 0);
    // The timed bulb adds its 1 s: "bulb 0" exposes for 1 s.
    const Run bulb = run({u"bulb"_qs, u"0"_qs});
    QVERIFY2(bulb.exitCode == 0, bulb.err.constData());
    QCOMPARE(bulb.json().value(u"exposure"_qs).toDouble(), 1.0);
    // The camera writes the file a moment after the exposure has ended.
    QVERIFY(QTest::qWaitFor([&] {
        const auto card = CardStore::existing(box()->camera());
        return card && card->hasNewEntries(box()->clock().nowMs());
    }));
    const QJsonArray events = run({u"events"_qs}).json().value(u"files"_qs).toArray();
    QCOMPARE(events.size(), 1);
    // Counted from the end of the log: the last request belongs to the events command, and the two
    // before it are those of the bulb, 1033 first and then 1031.
    QCOMPARE(box()->requestLog().at(box()->requestLog().size() - 3).header,
             WireFormat::encodeHeaderField("1033,0"));
    QCOMPARE(box()->requestLog().at(box()->requestLog().size() - 2).header,
             WireFormat::encodeHeaderField("1031,0"));
}

void TestCardCli::argumentErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("thumb without -o") << QStringList{u"thumb"_qs, u"x"_qs};
    QTest::newRow("download without entry") << QStringList{u"download"_qs, u"-o"_qs, u"d"_qs};
    // Without -o the files go to the download folder, where nothing is ever replaced, so --force
    // is rejected there instead of being ignored.
    QTest::newRow("download force without -o")
        << QStringList{u"download"_qs, u"x"_qs, u"--force"_qs};
    QTest::newRow("capture force without a folder")
        << QStringList{u"capture"_qs, u"--download"_qs, u"--force"_qs};
    QTest::newRow("capture stray argument") << QStringList{u"capture"_qs, u"now"_qs};
    // The exposure is given in whole seconds, so a fraction is an argument error and is not
    // rounded.
    QTest::newRow("bulb fraction") << QStringList{u"bulb"_qs, u"0.5"_qs};
    QTest::newRow("burst word") << QStringList{u"burst"_qs, u"many"_qs};
    QTest::newRow("unknown option") << QStringList{u"ls"_qs, u"--all"_qs};
}

void TestCardCli::argumentErrors() {
    QFETCH(QStringList, arguments);
    QCOMPARE(run(arguments).exitCode, 2);
    // The arguments are judged before the box is contacted, so a mistyped command cannot trigger
    // the camera.
    QVERIFY(box()->requestLog().isEmpty());
}

QTEST_GUILESS_MAIN(TestCardCli)
#include "tst_cardcli.moc"
