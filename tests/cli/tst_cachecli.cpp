// zuno-cli's download and capture without a target folder: files go through
// the application's caches, catalogue and download folder. Run as a process
// against a simulated box in this process, in a throwaway home.
#include "CliProcess.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"
#include "storage/ZUNODataManager.h"
#include "wire/WireFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Both paths are relative to the throwaway home and become absolute through home(). The trailing
// slash on this one lets a test append a cache folder name such as .ThumbCache/ directly.
const QString kDevice = u"Pictures/.ZunoRemote/Canon EOS 80D/"_qs;
const QString kStore = u"data/ZUNO/ZUNO Remote/ZUNOCoreData.sqlite"_qs;

// Builds a complete raw box reply: an encoded header field of code, body size and 0, then the
// body. With code 2001 and the body "picture bytes" the header text is 2001,13,0. The size is
// taken from the body, so the two cannot disagree.
QByteArray reply(const QByteArray& code, const QByteArray& body) {
    return WireFormat::encodeHeaderField(code + "," + QByteArray::number(body.size()) + ",0") +
           body;
}

// A file that cannot be opened reads as empty, so two missing files compare equal. A test that
// compares two results needs another check that one of the files has content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, so a test can plant a file in a home that the CLI has not used
// yet. A short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The simulated box and its port live as long as the test object, while init() resets the box and
// replaces the CLI and its home before each test. A test runs the CLI through run(), then compares
// four things: exit code and JSON, the files in the home, the catalogue rows read by record(), and
// the requests the box logged.
class TestCacheCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void downloadGoesThroughTheSharedCache();
    void captureTakesInTheNewPicture();
    void hostileEntriesStayInTheFolders_data();
    void hostileEntriesStayInTheFolders();
    void plantedLinksAreNotWrittenThrough();
    void failedTransferNamesTheEntry();
    void downloadFolderKeepsWhatIsThere();

private:
    // Adds no fields to the base result, which lets run() build it by wrapping what CliProcess
    // returns in braces.
    struct Run : CliProcess::Run {
        // Output without a "saved" list gives an empty result and no error, so the tests check the
        // exit code or the whole list before they index into it.
        QStringList saved() const {
            QStringList paths;
            for (const QJsonValue& v : json().value(u"saved"_qs).toArray())
                paths << v.toString();
            return paths;
        }
    };
    Run run(const QStringList& arguments);
    QString home(const QString& name) const { return m_cli->homePath(name); }
    // Starts the CLI for an ls, so it needs a listed picture on the card and also leaves requests
    // in the box's log.
    QString firstEntry() {
        return run({u"ls"_qs}).json().value(u"files"_qs).toArray()[0].toString();
    }
    // Keeps the order in which ls reports the card. The tests rely on it: entry 0 is IMG_0001.JPG
    // and entry 1 is IMG_0002.JPG.
    QStringList cardEntries() {
        QStringList entries;
        for (const QJsonValue& v : run({u"ls"_qs}).json().value(u"files"_qs).toArray())
            entries << v.toString();
        return entries;
    }
    // Files of the throwaway home outside the caches, the download folder,
    // the catalogue's folder, the preferences and what the test planted.
    QStringList strayFiles() const;
    std::optional<QVariantMap> record(const QString& entity, const QString& key,
                                      const QString& entry) const;
    int requestsWith(const QByteArray& code) const;
    BoxSimulator* box() const { return m_host.simulator(); }

    // Null until init() has run; home(), run() and strayFiles() dereference it without a check.
    std::unique_ptr<CliProcess> m_cli;
    BoxSimulatorHost m_host;
    quint16 m_port = 0;
};

// A port of 0 means that the host did not start. Qt Test runs no test function after a failure
// here, so the tests need not check the port again.
void TestCacheCli::initTestCase() {
    m_port = m_host.start();
    QVERIFY(m_port != 0);
}

// A new CliProcess brings a new home. Without it, a picture cached or saved by one test would
// change the file names and request counts that the next one expects.
void TestCacheCli::init() {
    QVERIFY(box()->resetTo(u"canon"_qs));
    m_cli = std::make_unique<CliProcess>();
}

TestCacheCli::Run TestCacheCli::run(const QStringList& arguments) {
    return {m_cli->runJsonAgainst(m_port, arguments)};
}

QStringList TestCacheCli::strayFiles() const {
    static const QStringList allowed{u"Pictures/.ZunoRemote/"_qs, u"data/ZUNO/ZUNO Remote/"_qs,
                                     u"config/ZUNO/"_qs, u"outside/"_qs};
    QStringList stray;
    const QDir root(m_cli->home());
    // Hidden is needed to see dot files and to enter .ZunoRemote; System adds links whose target
    // is missing. Linked folders are not followed, so the walk stays inside the home.
    QDirIterator it(m_cli->home(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = root.relativeFilePath(it.next());
        // Only files directly in Pictures pass: Pictures/x.JPG has one slash, while
        // Pictures/sub/x.JPG has two and is reported as stray unless an allowed prefix covers it.
        const bool inDownloadFolder = file.startsWith(u"Pictures/"_qs) && file.count(u'/') == 1;
        if (!inDownloadFolder && std::none_of(allowed.cbegin(), allowed.cend(),
                                              [&](const auto& a) { return file.startsWith(a); }))
            stray << file;
    }
    return stray;
}

std::optional<QVariantMap> TestCacheCli::record(const QString& entity, const QString& key,
                                                const QString& entry) const {
    // Opens the store with the application's own class in this process, after the CLI run has
    // ended, so a row found here is one the application can read too.
    ZUNODataManager catalogue(home(kStore));
    const auto records = catalogue.selectFrom(entity, ZUNODataManager::Predicate{key, entry});
    // A failed query, no row and several rows all give nullopt. A picture entered twice in the
    // catalogue therefore fails the test just as a missing one does.
    if (!records || records->size() != 1)
        return std::nullopt;
    return records->first();
}

int TestCacheCli::requestsWith(const QByteArray& code) const {
    int count = 0;
    // The comma ends the code, so 1013 does not also match a longer code that starts with the same
    // digits. Each match adds true, which counts as 1.
    for (const auto& request : box()->requestLog())
        count += request.header.startsWith(code + ",");
    return count;
}

void TestCacheCli::downloadGoesThroughTheSharedCache() {
    // The application, whatever this process calls itself, opens the
    // catalogue the CLI wrote.
    qputenv("XDG_DATA_HOME", home(u"data"_qs).toLocal8Bit());
    // kStore is also the path that record() opens, so this ties the rows checked below to the
    // store the application uses by default.
    QCOMPARE(ZUNODataManager::defaultStorePath(), home(kStore));

    const QString entry = firstEntry();
    // An entry is a key, a comma and the card path: 7,/DCIM/100CANON/IMG_0001.JPG would give the
    // key 7. Cached copies are named by key and file name.
    const QString key = entry.section(u',', 0, 0);
    const Run first = run({u"download"_qs, entry});
    QVERIFY2(first.exitCode == 0, first.err.constData());
    QCOMPARE(first.saved(), QStringList{home(u"Pictures/IMG_0001.JPG"_qs)});
    const QByteArray picture = readAll(first.saved()[0]);
    QCOMPARE(QImage::fromData(picture, "JPEG").width(), 1536);
    // Written once, into the download folder; the photo cache is for
    // pictures only looked at.
    const QString cached = home(kDevice + u".PhotoCache/"_qs + key + u",IMG_0001.JPG"_qs);
    QVERIFY(!QFileInfo::exists(cached));
    const auto photo = record(u"Photo"_qs, u"photoID"_qs, entry);
    QVERIFY(photo);
    QCOMPARE(photo->value(u"saveDownloadPath"_qs).toString(), first.saved()[0]);
    // The original path stays empty because this download left no copy in the photo cache.
    QCOMPARE(photo->value(u"saveOriginalPath"_qs).toString(), QString());
    QCOMPARE(requestsWith("1013"), 1);
    QCOMPARE(strayFiles(), QStringList());

    // A picture the application has in its photo cache is served from
    // there: the box is not asked for the file.
    QFile::remove(first.saved()[0]);
    QVERIFY(QDir().mkpath(QFileInfo(cached).path()));
    QFile copy(cached);
    QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(picture) == picture.size());
    // Closing flushes the bytes to disk before the CLI, a separate process, reads the file.
    copy.close();
    // Drops the first download's 1013 request, so the count of 0 below speaks for the second run
    // alone.
    box()->clearRequestLog();
    const Run again = run({u"download"_qs, entry});
    QVERIFY2(again.exitCode == 0, again.err.constData());
    QCOMPARE(readAll(again.saved().value(0)), picture);
    QCOMPARE(requestsWith("1013"), 0);
}

void TestCacheCli::captureTakesInTheNewPicture() {
    const Run result = run({u"capture"_qs, u"--download"_qs});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // The card starts with three pictures, so the camera names the new one IMG_0004.JPG.
    QCOMPARE(result.saved(), QStringList{home(u"Pictures/IMG_0004.JPG"_qs)});
    QCOMPARE(QImage(result.saved()[0], "JPEG").width(), 1536);

    // The result of capture gives local paths, so the card entry is fetched with ls, which lists
    // the new picture last.
    const QString entry = run({u"ls"_qs}).json().value(u"files"_qs).toArray().last().toString();
    const QString photoName = entry.section(u',', 0, 0) + u",IMG_0004.JPG"_qs;
    const QString capture = home(kDevice + u".CaptureCache/"_qs + photoName);
    // The capture cache holds the small preview, 160 by 120, and not the 1536 pixel wide picture.
    // Checking its size first also ensures that the byte comparison with the thumbnail cache is
    // not between two missing files.
    QCOMPARE(QImage(capture, "JPEG").size(), QSize(160, 120));
    QCOMPARE(readAll(home(kDevice + u".ThumbCache/"_qs + photoName)), readAll(capture));
    // The local variable hides the method of the same name from here on, so both calls need
    // this->.
    const auto record = this->record(u"Capture"_qs, u"captureID"_qs, entry);
    QVERIFY(record);
    QCOMPARE(record->value(u"localPath"_qs).toString(), capture);
    QCOMPARE(record->value(u"captureName"_qs).toString(), u"IMG_0004.JPG"_qs);
    QVERIFY(this->record(u"Photo"_qs, u"photoID"_qs, entry));

    // The thumbnail is asked for by card path, the full file by entry.
    bool thumbnail = false;
    bool full = false;
    for (const auto& request : box()->requestLog()) {
        // The flags collect matches over the whole log because other requests, such as those of
        // ls, stand between them; the order of the two transfers is not checked. For 7,/DCIM/a.JPG
        // the thumbnail request carries /DCIM/a.JPG.
        thumbnail |= request.header.startsWith("1012,") &&
                     request.content == entry.section(u',', 1).toLatin1();
        full |= request.header.startsWith("1013,") && request.content == entry.toLatin1();
    }
    QVERIFY(thumbnail);
    QVERIFY(full);
    QCOMPARE(strayFiles(), QStringList());
}

// Only the last component of the card path names the local file, and characters unfit for a name
// become underscores: each backslash in a\..\..\b.JPG is replaced, giving a_.._.._b.JPG. A name
// that is empty or just dots is refused.
void TestCacheCli::hostileEntriesStayInTheFolders_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("saved"); // name in the download folder; empty: refused

    QTest::newRow("climbing card path") << u"7,/DCIM/../../x.JPG"_qs << u"x.JPG"_qs;
    // The key becomes part of the cache file names, so here it is the caches, not the download
    // folder, that could be left.
    QTest::newRow("climbing key") << u"../../../k,/DCIM/y.JPG"_qs << u"y.JPG"_qs;
    QTest::newRow("backslashes") << u"7,/DCIM/a\\..\\..\\b.JPG"_qs << u"a_.._.._b.JPG"_qs;
    QTest::newRow("control character") << u"7,/DCIM/a\u0001b.JPG"_qs << u"a_b.JPG"_qs;
    QTest::newRow("dot dot") << u"7,/DCIM/.."_qs << QString();
    QTest::newRow("bare dot dot") << u"/DCIM/.."_qs << QString();
    QTest::newRow("no name") << u"7,/DCIM/"_qs << QString();
    // 296 letters and the four characters of .JPG make 300 bytes, more than the 255 that common
    // file systems allow for one name.
    QTest::newRow("300 bytes") << u"7,/DCIM/"_qs + QString(296, u'a') + u".JPG"_qs << QString();
}

void TestCacheCli::hostileEntriesStayInTheFolders() {
    QFETCH(QString, entry);
    QFETCH(QString, saved);

    // The capture run learns its entry from this reply, behind a leading "1,"; the download run
    // gets the same entry as an argument. Both code paths thus meet the same text.
    box()->setRawReply(u"1027"_qs, reply("2001", "1," + entry.toUtf8() + "\n"));
    box()->setRawReply(u"1012"_qs, reply("2001", "thumbnail bytes"));
    box()->setRawReply(u"1013"_qs, reply("2001", "picture bytes"));

    // Both runs share one home. The capture saves the file first, and the download then finds the
    // same bytes under that name, so it reports the same path and adds no numbered copy.
    const QStringList runs[] = {{u"capture"_qs, u"--download"_qs}, {u"download"_qs, entry}};
    for (const QStringList& arguments : runs) {
        box()->clearRequestLog();
        const Run result = run(arguments);
        QCOMPARE(strayFiles(), QStringList());
        if (saved.isEmpty()) {
            QVERIFY(result.exitCode != 0);
            QVERIFY2(result.err.contains(entry.toUtf8()), result.err.constData());
            // A refusal has to come before any transfer: neither the thumbnail nor the picture may
            // be requested.
            QCOMPARE(requestsWith("1012") + requestsWith("1013"), 0);
        } else {
            QVERIFY2(result.exitCode == 0, result.err.constData());
            QCOMPARE(result.saved(), QStringList{home(u"Pictures/"_qs + saved)});
            QCOMPARE(readAll(result.saved()[0]), QByteArray("picture bytes"));
        }
    }
    QStringList downloads = QDir(home(u"Pictures"_qs)).entryList(QDir::Files);
    QCOMPARE(downloads, saved.isEmpty() ? QStringList() : QStringList{saved});
}

void TestCacheCli::plantedLinksAreNotWrittenThrough() {
    const QStringList entries = cardEntries();
    QVERIFY(entries.size() >= 2);
    // The outside folder is on the allowed list of strayFiles(), so the planted target does not
    // count as stray itself.
    const QString target = home(u"outside/precious.txt"_qs);
    QVERIFY(writeFile(target, "precious"));

    // A link in the download folder stays as it is, its target untouched;
    // the file takes a free name beside it.
    QVERIFY(QDir().mkpath(home(u"Pictures"_qs)));
    QVERIFY(QFile::link(target, home(u"Pictures/IMG_0001.JPG"_qs)));
    const Run beside = run({u"download"_qs, entries[0]});
    QVERIFY2(beside.exitCode == 0, beside.err.constData());
    QCOMPARE(beside.saved(), QStringList{home(u"Pictures/IMG_0001-1.JPG"_qs)});
    QVERIFY(beside.err.contains("IMG_0001.JPG is taken"));
    QVERIFY(QFileInfo(home(u"Pictures/IMG_0001.JPG"_qs)).isSymLink());
    QCOMPARE(readAll(target), QByteArray("precious"));

    // A link in place of a cached copy: not served and not written through;
    // the download itself still arrives.
    const QString photoName = entries[1].section(u',', 0, 0) + u",IMG_0002.JPG"_qs;
    QVERIFY(QDir().mkpath(home(kDevice + u".PhotoCache"_qs)));
    QVERIFY(QFile::link(target, home(kDevice + u".PhotoCache/"_qs + photoName)));
    const Run saved = run({u"download"_qs, entries[1]});
    QVERIFY2(saved.exitCode == 0, saved.err.constData());
    QCOMPARE(QImage(saved.saved().value(0), "JPEG").width(), 1536);
    QCOMPARE(readAll(target), QByteArray("precious"));
    // The log was not cleared between the downloads, so two requests mean that each picture came
    // from the box and the planted link was not taken for a cached copy.
    QCOMPARE(requestsWith("1013"), 2);
    QCOMPARE(strayFiles(), QStringList());
}

// The default download folder is filled first; no file in it is replaced:
// a different one keeps its name and the new file takes the next free one,
// the same picture counts as saved, and the catalogue records where each
// went.
void TestCacheCli::downloadFolderKeepsWhatIsThere() {
    const QStringList entries = cardEntries().mid(0, 3);
    QVERIFY(entries.size() == 3);
    // The card's own bytes, for comparing.
    const Run copies = run(QStringList{u"download"_qs} + entries +
                           QStringList{u"-o"_qs, home(u"outside/card"_qs)});
    QVERIFY2(copies.exitCode == 0, copies.err.constData());
    const QStringList card = copies.saved();
    const QString pictures = home(u"Pictures/"_qs);
    // Three cases: IMG_0001 is taken by other content, IMG_0002 is already the card's picture, and
    // IMG_0003 is taken together with its first alternative. The expected names are therefore
    // IMG_0001-1, IMG_0002 and IMG_0003-2.
    const QHash<QString, QByteArray> planted{
        {u"IMG_0001.JPG"_qs, "OLD"},
        {u"IMG_0002.JPG"_qs, readAll(card[1])},
        {u"IMG_0003.JPG"_qs, "OLD 3"},
        {u"IMG_0003-1.JPG"_qs, "OLD 3-1"},
    };
    for (auto it = planted.cbegin(); it != planted.cend(); ++it)
        QVERIFY(writeFile(pictures + it.key(), it.value()));

    const Run first = run(QStringList{u"download"_qs} + entries);
    QVERIFY2(first.exitCode == 0, first.err.constData());
    const QStringList expected{pictures + u"IMG_0001-1.JPG"_qs, pictures + u"IMG_0002.JPG"_qs,
                               pictures + u"IMG_0003-2.JPG"_qs};
    QCOMPARE(first.saved(), expected);
    QVERIFY2(first.err.contains("IMG_0001.JPG is taken"), first.err.constData());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(readAll(expected[i]), readAll(card[i]));
        QCOMPARE(record(u"Photo"_qs, u"photoID"_qs, entries[i])
                     ->value(u"saveDownloadPath"_qs)
                     .toString(),
                 expected[i]);
    }
    // Again: every picture is there already, so nothing new is written.
    const QStringList before = QDir(pictures).entryList(QDir::Files | QDir::Hidden);
    const Run again = run(QStringList{u"download"_qs} + entries);
    QVERIFY2(again.exitCode == 0, again.err.constData());
    // The numbered copies of the first run must be recognised by content. Otherwise this run would
    // add IMG_0001-2.JPG and IMG_0003-3.JPG.
    QCOMPARE(again.saved(), expected);
    QCOMPARE(QDir(pictures).entryList(QDir::Files | QDir::Hidden), before);
    for (auto it = planted.cbegin(); it != planted.cend(); ++it)
        QCOMPARE(readAll(pictures + it.key()), it.value());

    // The camera's next picture has a name that the folder holds already.
    QVERIFY(writeFile(pictures + u"IMG_0004.JPG"_qs, "OLD 4"));
    const Run capture = run({u"capture"_qs, u"--download"_qs});
    QVERIFY2(capture.exitCode == 0, capture.err.constData());
    QCOMPARE(capture.saved(), QStringList{pictures + u"IMG_0004-1.JPG"_qs});
    QCOMPARE(QImage(capture.saved()[0], "JPEG").width(), 1536);
    QCOMPARE(readAll(pictures + u"IMG_0004.JPG"_qs), QByteArray("OLD 4"));
    QCOMPARE(strayFiles(), QStringList());
}

void TestCacheCli::failedTransferNamesTheEntry() {
    const QString entry = firstEntry();
    // The fault stays in force after the first transfer it hits, so the capture at the end of this
    // test fails from it as well.
    QVERIFY(box()->addFault(u"1013=error:card busy"_qs, false));
    const Run result = run({u"download"_qs, entry});
    QVERIFY(result.exitCode != 0);
    QVERIFY2(result.err.contains(entry.toUtf8()), result.err.constData());
    // The box's own answer: its text and the exit code of a box error.
    QCOMPARE(result.exitCode, 4);
    QVERIFY2(result.err.contains("card busy"), result.err.constData());
    // A folder that was never created lists as empty too, so this holds whether or not the CLI
    // made the folder before the transfer failed.
    QCOMPARE(QDir(home(u"Pictures"_qs)).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(home(kDevice + u".PhotoCache"_qs)).entryList(QDir::Files), QStringList());

    const Run capture = run({u"capture"_qs, u"--download"_qs});
    QVERIFY(capture.exitCode != 0);
    QVERIFY(capture.err.contains("IMG_0004.JPG"));
    QCOMPARE(QDir(home(u"Pictures"_qs)).entryList(QDir::Files), QStringList());
}

// The guiless main creates no GUI application, so the test runs without a display; QImage does not
// need one.
QTEST_GUILESS_MAIN(TestCacheCli)
#include "tst_cachecli.moc"
