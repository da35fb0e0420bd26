/*
 * Checks how storage code turns card entries such as "1234,/DCIM/IMG_0001.JPG" into local names
 * and paths, and how it writes files under those names without harming what is already there. Most
 * tests build a ZUNOFileManager on the shared ZUNODataManager, call it, then compare the returned
 * result with the real folder contents and the catalogue records; others drive SafeFileName,
 * AtomicFile and TemporaryFiles directly. The home folder and the shared data manager live for the
 * whole run, so files and records left by one test are visible to later ones. The user stores must
 * therefore be isolated and the data manager opened once, before anything else, while the stored
 * defaults are cleared again before each test.
 */
#include "FullDisk.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "storage/AtomicFile.h"
#include "storage/SafeFileName.h"
#include "storage/TemporaryFiles.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Comparing with non-empty bytes therefore also proves that the file exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so planting over a name replaces its content. The byte
// count is compared as well, so a short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// lstat looks at the entry itself, so a symbolic link gives its own inode and not that of its
// target. Zero means that nothing could be found under the path.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Hidden is needed because the cache folders and the temporary files start with a dot, and System
// because a dangling link is listed only with it. The list comes back sorted by name, so two
// snapshots of a folder can be compared directly.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// Qt Test calls the private slots in the order of their declaration and feeds a test from the slot
// of the same name ending in _data, once for each row. The helpers in the plain private part are
// not slots and so are not run as tests. A failed check returns from the function it stands in,
// which matters wherever something has to be restored first.
class FileNamingTest : public QObject {
    Q_OBJECT

private:
    // Asked anew at each call, so it follows the home folder that is in force after
    // isolateUserStores().
    QString home() const { return QDir::homePath(); }

    // A capture thumbnail stored at once, or on the manager's worker with the
    // outcome reported later on this thread.
    static StorageResult<QString> storeCapture(ZUNOFileManager& files,
                                               const std::optional<QByteArray>& data,
                                               const QString& entry, bool onWorker) {
        if (!onWorker)
            return files.storeCaptureCacheWithData(data, entry);
        // Stays empty until the callback has run, which lets the code below tell "not yet
        // reported" from a reported failure.
        std::optional<StorageResult<QString>> outcome;
        files.storeCaptureCacheWithData(data, entry,
                                        [&](StorageResult<QString> path) { outcome = path; });
        // An outcome that is already there right after the call means the callback did not wait
        // for the event loop, and that counts as a failure. Otherwise qWaitFor keeps handling
        // events for up to ten seconds, since the worker's report can only arrive on this thread
        // while its events are processed.
        if (outcome || !QTest::qWaitFor([&] { return outcome.has_value(); }, 10000))
            return StorageResult<QString>::failure(
                {StorageError::Kind::WriteFailed, outcome ? "reported at once" : "never reported"});
        return *outcome;
    }
    // Shared rows for the capture tests, so that the direct call and the worker call must pass the
    // same checks. The column name has to match the QFETCH in those tests.
    static void onWorkerOrNot() {
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("at once") << false;
        QTest::newRow("on the worker") << true;
    }

private slots:
    // Runs once before all tests. The isolation comes first, and the next checks stop the run if
    // the pictures folder or the store still lies outside the home folder, because later tests
    // delete whole cache folders there.
    void initTestCase() {
        isolateUserStores();
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                    .startsWith(home() + u'/'));
        QVERIFY(ZUNODataManager::defaultStorePath().startsWith(home() + u'/'));
        // Like the other negated calls on the stores and writers here, open() gives back something
        // that tests true when there is an error, so the negation reads as "no error".
        QVERIFY(!ZUNODataManager::sharedInstance().open());
    }

    // Runs before each test and before each data row. An invalid QVariant clears the setting, so a
    // model name, the auto-rename switch or a download folder set by one row cannot change the
    // names that the next one expects.
    void init() {
        ZUNODefaults::setCameraModel(QVariant());
        ZUNODefaults::setAutoRename(QVariant());
        ZUNODefaults::removeImageDownloadPosition();
    }

    // An entry is an optional key, a comma and a path on the card. The photo and thumbnail names
    // keep the key in front, the card name drops it, and the title drops the extension only where
    // there is a key: "1234,IMG_0001.JPG" gives "IMG_0001", while a bare "IMG_0001.JPG" stays
    // whole.
    void entryNames_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("cardPath");
        QTest::addColumn<QString>("cardName");
        QTest::addColumn<QString>("photoName");
        QTest::addColumn<QString>("thumbName");
        QTest::addColumn<QString>("downloadRenamed");
        QTest::addColumn<QString>("title");

        QTest::newRow("key and path") << "1234,/DCIM/100CANON/IMG_0001.JPG"
                                      << "/DCIM/100CANON/IMG_0001.JPG"
                                      << "IMG_0001.JPG"
                                      << "1234,IMG_0001.JPG"
                                      << "1234,IMG_0001.JPG"
                                      << "1234,IMG_0001.JPG"
                                      << "IMG_0001";
        QTest::newRow("path only") << "/DCIM/100CANON/IMG_0001.JPG"
                                   << "/DCIM/100CANON/IMG_0001.JPG"
                                   << "IMG_0001.JPG"
                                   << "IMG_0001.JPG"
                                   << "IMG_0001.JPG"
                                   << "IMG_0001.JPG"
                                   << "IMG_0001.JPG";
        // A movie keeps its own name for the photo and the download, but its thumbnail is a
        // picture, so only that name changes to ".JPG". The title is taken from the thumbnail path
        // and so shows ".JPG" too.
        QTest::newRow("movie") << "/DCIM/100CANON/MVI_0002.MOV"
                               << "/DCIM/100CANON/MVI_0002.MOV"
                               << "MVI_0002.MOV"
                               << "MVI_0002.MOV"
                               << "MVI_0002.JPG"
                               << "MVI_0002.MOV"
                               << "MVI_0002.JPG";
        QTest::newRow("keyed movie") << "1234,/DCIM/MVI_0001.MOV"
                                     << "/DCIM/MVI_0001.MOV"
                                     << "MVI_0001.MOV"
                                     << "1234,MVI_0001.MOV"
                                     << "1234,MVI_0001.JPG"
                                     << "1234,MVI_0001.MOV"
                                     << "MVI_0001";
        // The extension is matched without regard to case, yet the replacement is always the
        // upper-case ".JPG".
        QTest::newRow("lower-case mov") << "/DCIM/clip.mov"
                                        << "/DCIM/clip.mov"
                                        << "clip.mov"
                                        << "clip.mov"
                                        << "clip.JPG"
                                        << "clip.mov"
                                        << "clip.JPG";
        QTest::newRow("mp4") << "7,/DCIM/C0001.MP4"
                             << "/DCIM/C0001.MP4"
                             << "C0001.MP4"
                             << "7,C0001.MP4"
                             << "7,C0001.JPG"
                             << "7,C0001.MP4"
                             << "C0001";
        // Only some movie extensions are swapped for the thumbnail; ".AVI" is not one of them and
        // passes through unchanged.
        QTest::newRow("avi keeps its name") << "/DCIM/M.AVI"
                                            << "/DCIM/M.AVI"
                                            << "M.AVI"
                                            << "M.AVI"
                                            << "M.AVI"
                                            << "M.AVI"
                                            << "M.AVI";
        // The card path is the part between the first and the second comma, but the name is what
        // follows the last slash of the whole entry. So the path ends in B.JPG while each local
        // name uses C.JPG.
        QTest::newRow("two commas") << "12,/DCIM/A/B.JPG,/X/C.JPG"
                                    << "/DCIM/A/B.JPG"
                                    << "C.JPG"
                                    << "12,C.JPG"
                                    << "12,C.JPG"
                                    << "12,C.JPG"
                                    << "C";
    }

    // Checks the static name functions first, then that the file manager builds its full paths
    // from the same names. The order matters around auto-rename, which changes what
    // savePhotoNameWithPath() returns.
    void entryNames() {
        QFETCH(QString, entry);
        QFETCH(QString, cardPath);
        QFETCH(QString, cardName);
        QFETCH(QString, photoName);
        QFETCH(QString, thumbName);
        QFETCH(QString, downloadRenamed);
        QFETCH(QString, title);

        QCOMPARE(ZUNOFileManager::remotePathWithPath(entry), cardPath);
        QCOMPARE(ZUNOFileManager::realPhotoNameWithPath(entry), cardName);
        QCOMPARE(ZUNOFileManager::photoNameWithPath(entry), photoName);
        QCOMPARE(ZUNOFileManager::thumbNameWithPath(entry), thumbName);
        // init() has cleared auto-rename, so the download takes the plain card name. Once it is
        // switched on below, the key is put in front: "IMG_0001.JPG" becomes "1234,IMG_0001.JPG".
        QCOMPARE(ZUNOFileManager::savePhotoNameWithPath(entry), cardName);
        ZUNODefaults::setAutoRename(true);
        QCOMPARE(ZUNOFileManager::savePhotoNameWithPath(entry), downloadRenamed);
        // A CardEntry must give back the text it was made from unchanged, since the catalogue is
        // looked up with entries built this way.
        const CardEntry card = CardEntry::fromBox(entry);
        QCOMPARE(card.entry(), entry);
        QCOMPARE(*card.localName().value, cardName);

        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        const auto thumb = files.thumbImagePathWithRemotePath(entry);
        QVERIFY(thumb.ok());
        QCOMPARE(*thumb.value, files.dirThumbCache() + u'/' + thumbName);
        // The title is worked out from the finished local path, not from the entry, so it depends
        // on the thumbnail name checked just above.
        QCOMPARE(ZUNOFileManager::photoNameWithLocalPath(*thumb.value), title);
        QCOMPARE(*files.localOriginalImagePathWithRemotePath(entry).value,
                 files.dirPhotoCache() + u'/' + photoName);
        // Auto-rename is still on here, so the expected file name carries the key where the entry
        // has one.
        QCOMPARE(*files.downloadPathWithRemotePath(entry).value,
                 files.dirImageDownload() + u'/' + downloadRenamed);
    }

    // The leading dots make these folders hidden, and the expected paths in other tests spell the
    // same names out. A changed name would also leave caches already on disk under the old one.
    void folderConstants() {
        QCOMPARE(ZUNOFileManager::getThumbCacheFolderName(), QStringLiteral(".ThumbCache"));
        QCOMPARE(ZUNOFileManager::getCaptureCacheFolderName(), QStringLiteral(".CaptureCache"));
        QCOMPARE(ZUNOFileManager::getPhotoFolderName(), QStringLiteral(".PhotoCache"));
    }

    // The model name becomes a single folder name. A slash would otherwise add a level, and ".."
    // would climb out of the device folder's parent, so the first is repaired to "_" and the
    // second falls back to the name used when no model is known.
    void deviceFolderIsFixedAtFirstUse_data() {
        QTest::addColumn<QVariant>("model");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no model") << QVariant() << "UnknownModel";
        QTest::newRow("model") << QVariant("Canon EOS 5D Mark IV") << "Canon EOS 5D Mark IV";
        QTest::newRow("model with a slash") << QVariant("EOS/R") << "EOS_R";
        QTest::newRow("dot-dot model") << QVariant("..") << "UnknownModel";
    }

    // The model must be set before the manager is first asked for a folder, because that first use
    // settles the name. Each row builds its own manager for that reason.
    void deviceFolderIsFixedAtFirstUse() {
        QFETCH(QVariant, model);
        QFETCH(QString, folder);
        ZUNODefaults::setCameraModel(model);
        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        const QString root = home() + QStringLiteral("/Pictures/.ZunoRemote/");
        QCOMPARE(files.dirDevice(), root + folder);
        QCOMPARE(files.dirThumbCache(), root + folder + QStringLiteral("/.ThumbCache"));
        QCOMPARE(files.dirPhotoCache(), root + folder + QStringLiteral("/.PhotoCache"));
        QCOMPARE(files.dirCaptureCache(), root + folder + QStringLiteral("/.CaptureCache"));
        // Asking for the path also creates the folder, which is why other tests can write into the
        // result at once.
        QVERIFY(QFileInfo(files.dirCaptureCache()).isDir());

        // A camera of another model later in the run keeps the first folder.
        ZUNODefaults::setCameraModel("Nikon D850");
        QCOMPARE(files.dirDevice(), root + folder);
        // A removed folder comes back at the next use.
        QVERIFY(QDir(files.dirThumbCache()).removeRecursively());
        QVERIFY(QFileInfo(files.dirThumbCache()).isDir());
    }

    // The manager remembers its download folder after the first question. The test walks through
    // the three sources in turn: the pictures folder by default, the stored setting, and a folder
    // set directly.
    void downloadFolder() {
        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        QCOMPARE(files.dirImageDownload(), home() + QStringLiteral("/Pictures"));
        const QString chosen = home() + QStringLiteral("/Chosen");
        ZUNODefaults::setImageDownloadPosition(chosen);
        // The stored setting has changed, but the remembered folder still wins.
        QCOMPARE(files.dirImageDownload(), home() + QStringLiteral("/Pictures"));
        // An empty value drops the remembered folder, so the next question reads the stored
        // setting again and creates that folder if needed.
        files.setDirImageDownload(std::nullopt);
        QCOMPARE(files.dirImageDownload(), chosen);
        QVERIFY(QFileInfo(chosen).isDir());
        files.setDirImageDownload(home() + QStringLiteral("/Other"));
        QCOMPARE(files.dirImageDownload(), home() + QStringLiteral("/Other"));
    }

    // One rule for every local name: repaired where it can be, refused where
    // nothing usable is left.
    void safeFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe"); // empty: refused

        QTest::newRow("plain") << "IMG_0001.JPG"
                               << "IMG_0001.JPG";
        QTest::newRow("unicode kept") << "Café Straße 東京.JPG"
                                      << "Café Straße 東京.JPG";
        // Blanks at either end are not trimmed and dots inside are left alone; only a dot in first
        // place is a problem.
        QTest::newRow("inner blanks and dots kept") << " a b..c "
                                                    << " a b..c ";
        QTest::newRow("emoji kept")
            << QStringLiteral("\U0001F4F7.JPG") << QStringLiteral("\U0001F4F7.JPG");
        QTest::newRow("slash") << "a/b"
                               << "a_b";
        QTest::newRow("backslash") << "a\\b"
                                   << "a_b";
        QTest::newRow("nul") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << "a_b";
        QTest::newRow("tab and escape") << "a\t\x1b"
                                        << "a__";
        QTest::newRow("delete") << "a\x7f"
                                << "a_";
        // The C1 control characters run from U+0080 to U+009F. The rows take both ends of the
        // range, and the no-break space at U+00A0, the first character after it, must be kept.
        QTest::newRow("C1 first") << QStringLiteral("a\u0080") << "a_";
        QTest::newRow("C1 NEL") << QStringLiteral("a\u0085b") << "a_b";
        QTest::newRow("C1 last") << QStringLiteral("a\u009f") << "a_";
        QTest::newRow("no-break space kept")
            << QStringLiteral("a\u00a0b") << QStringLiteral("a\u00a0b");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << "a_b";
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << "a_b";
        // Half of a surrogate pair is no character and has no valid UTF-8 form, so it is replaced
        // like a control character.
        QTest::newRow("unpaired surrogate")
            << QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b") << "a_b";
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("dot") << "." << QString();
        QTest::newRow("dot dot") << ".." << QString();
        QTest::newRow("three dots") << "..." << QString();
        QTest::newRow("blanks") << "   " << QString();
        QTest::newRow("blanks and dots") << " . . " << QString();
        // Replacing alone would turn this into "_", which looks usable. It is refused because the
        // original holds nothing visible, and the same goes for the row of separators, which would
        // become "___".
        QTest::newRow("tab only") << "\t" << QString();
        QTest::newRow("NEL only") << QStringLiteral("\u0085") << QString();
        QTest::newRow("no-break spaces only") << QStringLiteral("\u00a0\u3000") << QString();
        QTest::newRow("separators only") << "/\\/" << QString();
        QTest::newRow("hidden file shown") << ".bashrc"
                                           << "_bashrc";
        // Replacing the leading dot also means that a stored file can never carry a name matching
        // ".zuno-*.tmp", the pattern of the temporary files that a sweep removes.
        QTest::newRow("our temporary name") << ".zuno-abc.tmp"
                                            << "_zuno-abc.tmp";
        QTest::newRow("dot then blank") << ". x"
                                        << "_ x";
        // Format characters take up no visible space, so a name made only of them would look empty
        // in a list. Next to other characters they are kept, because the joined emoji below needs
        // its joiner.
        QTest::newRow("soft hyphen only") << QStringLiteral("\u00ad") << QString();
        QTest::newRow("format characters only")
            << QStringLiteral("\u200b\u2060\ufeff \u00ad") << QString();
        // This character takes two UTF-16 units, so the check has to look at whole code points;
        // neither unit alone would show that it is a format character.
        QTest::newRow("format character outside the BMP only")
            << QStringLiteral("\U000E0001") << QString();
        QTest::newRow("soft hyphen inside kept")
            << QStringLiteral("a\u00adb") << QStringLiteral("a\u00adb");
        QTest::newRow("joined emoji kept") << QStringLiteral("\U0001F468\u200d\U0001F4F7")
                                           << QStringLiteral("\U0001F468\u200d\U0001F4F7");
        // The limit is 255 bytes in UTF-8, not 255 characters. In the last row 127 letters of two
        // bytes each plus "AB" make 254 + 2 = 256 bytes, although the name has only 129
        // characters. Too long a name is refused, not cut.
        QTest::newRow("255 bytes") << QString(255, u'A') << QString(255, u'A');
        QTest::newRow("256 bytes") << QString(256, u'A') << QString();
        QTest::newRow("256 bytes in UTF-8") << QString(127, QChar(0xe9)) + "AB" << QString();
    }

    void safeFileName() {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        const auto made = SafeFileName::make(name);
        if (safe.isEmpty()) {
            QVERIFY(!made.ok());
            QCOMPARE(made.error->kind, StorageError::Kind::UnsafeName);
        } else {
            // The message is chosen by the result, so the error is not read when there is none.
            QVERIFY2(made.ok(), made.ok() ? "" : qPrintable(made.error->description));
            QCOMPARE(*made.value, safe);
        }
    }

    // Names from the box never leave their folder.
    void hostileNames_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("parent path") << "../x"
                                     << "x";
        QTest::newRow("absolute path") << "/etc/x"
                                       << "x";
        // The key is part of the local name, so it is repaired as well. "../../x" and "a.jpg" join
        // to "../../x,a.jpg"; the slashes become "_", giving ".._.._x,a.jpg", and the leading dot
        // then becomes "_" too.
        QTest::newRow("key climbs up") << "../../x,/DCIM/a.jpg"
                                       << "_._.._x,a.jpg";
        QTest::newRow("backslash") << "a\\b"
                                   << "a_b";
        QTest::newRow("dot-dot") << ".."
                                 << "";
        QTest::newRow("dot") << "/DCIM/."
                             << "";
        // Nothing follows the last slash, so the name is empty and is refused, just as for an
        // empty entry.
        QTest::newRow("ends in slash") << "/DCIM/"
                                       << "";
        QTest::newRow("empty entry") << QString() << "";
        QTest::newRow("nul") << QStringLiteral("IMG") + QChar(u'\0') + QStringLiteral(".JPG")
                             << "IMG_.JPG";
        QTest::newRow("control characters") << "IMG\n\x1b.JPG"
                                            << "IMG__.JPG";
        QTest::newRow("300 bytes") << QString(300, u'A') << "";
        QTest::newRow("255 bytes") << QString(255, u'A') << QString(255, u'A');
        QTest::newRow("256 bytes in UTF-8") << QString(127, QChar(0xe9)) + "AB"
                                            << "";
    }

    // Stores under each entry and then compares whole folder listings, so a file that lands in a
    // neighbouring folder or under another name is noticed as well.
    void hostileNames() {
        QFETCH(QString, entry);
        QFETCH(QString, stored);
        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        const QString folder = files.dirThumbCache();
        // Starts each row with an empty thumbnail folder, so that the listing afterwards shows
        // only what this row has stored. It is made again before the snapshot of the device
        // folder, which would otherwise lack it.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QStringList before = entriesOf(files.dirDevice());

        const auto result = files.storeCameraWithData("data", entry);
        if (stored.isEmpty()) {
            QVERIFY(!result.ok());
            QCOMPARE(result.error->kind, StorageError::Kind::UnsafeName);
            // A refused name must be refused on lookup too, otherwise a caller could still get a
            // path for it.
            QVERIFY(!files.thumbImagePathWithRemotePath(entry).ok());
            QVERIFY(entriesOf(folder).isEmpty());
        } else {
            QVERIFY(result.ok());
            QCOMPARE(*result.value, folder + u'/' + stored);
            QCOMPARE(entriesOf(folder), QStringList{stored});
        }
        // A name of "../x" taken literally would add an entry to the device folder. "../../x"
        // would go one level higher, to the path checked next.
        QCOMPARE(entriesOf(files.dirDevice()), before);
        QVERIFY(!QFileInfo::exists(home() + QStringLiteral("/Pictures/.ZunoRemote/x")));
    }

    // The number goes before the last extension, and zero means the name as it is. A name without
    // a dot gets the number at its end.
    void uniqueName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("unique");
        QTest::newRow("first") << "IMG_0004.JPG" << 0 << "IMG_0004.JPG";
        QTest::newRow("second") << "IMG_0004.JPG" << 1 << "IMG_0004-1.JPG";
        QTest::newRow("twelfth") << "IMG_0004.JPG" << 12 << "IMG_0004-12.JPG";
        QTest::newRow("no extension") << "README" << 2 << "README-2";
        QTest::newRow("last dot only") << "a.tar.gz" << 1 << "a.tar-1.gz";
        QTest::newRow("leading dot is no extension") << "_x" << 1 << "_x-1";
        QTest::newRow("keyed name") << "1234,IMG_0001.JPG" << 3 << "1234,IMG_0001-3.JPG";
        // The name already fills the limit with 251 + 4 = 255 bytes. "-10" needs three more, so
        // the stem gives up three letters: 248 + 3 + 4 = 255.
        QTest::newRow("stem cut to fit")
            << QString(251, u'A') + ".JPG" << 10 << QString(248, u'A') + "-10.JPG";
        // Eight letters, 61 emoji of four bytes and ".JPG" make 8 + 244 + 4 = 256 bytes, and "-1"
        // adds two. The empty expected name makes the test check only the size, the validity and
        // the ending.
        QTest::newRow("pair not split")
            << QString(8, u'A') + QString(61, QChar(0xd83d)).replace(QChar(0xd83d), "\U0001F4F7") +
                   ".JPG"
            << 1 << QString();
    }

    void uniqueName() {
        QFETCH(QString, name);
        QFETCH(int, n);
        QFETCH(QString, unique);
        const QString made = AtomicFile::uniqueName(name, n);
        QVERIFY(made.toUtf8().size() <= SafeFileName::kMaxBytes);
        QVERIFY(SafeFileName::make(made).ok());
        if (!unique.isEmpty())
            QCOMPARE(made, unique);
        else
            QVERIFY(made.endsWith(QStringLiteral("-%1.JPG").arg(n)));
    }

    // A downloaded file never replaces what is in the folder: the same
    // bytes count as saved, anything else keeps its name and the new file
    // takes the first free one.
    void uniqueNeverReplaces_data() {
        QTest::addColumn<QStringList>("planted"); // NAME=CONTENT; @link, @dir
        QTest::addColumn<QString>("result");
        QTest::newRow("free") << QStringList{} << "IMG.JPG";
        QTest::newRow("another file") << QStringList{"IMG.JPG=old"} << "IMG-1.JPG";
        QTest::newRow("the same file") << QStringList{"IMG.JPG=new picture"} << "IMG.JPG";
        // The planted file begins with the same 11 bytes and has one more, so a comparison that
        // stopped at the end of the new data would wrongly call them equal.
        QTest::newRow("longer file") << QStringList{"IMG.JPG=new pictures"} << "IMG-1.JPG";
        // The search goes on past the files that differ: IMG.JPG and IMG-1.JPG hold other bytes,
        // IMG-2.JPG holds the same ones, so that path is returned and no IMG-3.JPG appears.
        QTest::newRow("same one further on")
            << QStringList{"IMG.JPG=old", "IMG-1.JPG=older", "IMG-2.JPG=new picture"}
            << "IMG-2.JPG";
        QTest::newRow("gap") << QStringList{"IMG.JPG=old", "IMG-2.JPG=old"} << "IMG-1.JPG";
        // The link points to a file holding exactly the new bytes. It must still count as
        // something else, so a link is not followed to find out whether the picture is already
        // saved.
        QTest::newRow("a link") << QStringList{"IMG.JPG=@link"} << "IMG-1.JPG";
        QTest::newRow("a folder") << QStringList{"IMG.JPG=@dir"} << "IMG-1.JPG";
    }

    // Plants the listed entries, writes IMG.JPG in Unique mode, and then proves by inode, content
    // and listing that nothing planted has been touched.
    void uniqueNeverReplaces() {
        QFETCH(QStringList, planted);
        QFETCH(QString, result);
        QTemporaryDir dir;
        const QString outside = dir.filePath("outside");
        QVERIFY(writeFile(outside, "new picture"));
        const QString folder = dir.filePath("dl");
        QVERIFY(QDir().mkpath(folder));
        // Keeps the inode of each planted entry. Content alone could not show that a file was
        // replaced by another one with the same bytes.
        QHash<QString, ino_t> inodes;
        for (const QString& plant : planted) {
            const QString name = plant.section(u'=', 0, 0);
            const QString content = plant.section(u'=', 1);
            const QString path = QDir(folder).filePath(name);
            if (content == u"@link")
                QVERIFY(QFile::link(outside, path));
            else if (content == u"@dir")
                QVERIFY(QDir().mkpath(path));
            else
                QVERIFY(writeFile(path, content.toUtf8()));
            inodes.insert(plant, inodeOf(path));
        }
        const QStringList before = entriesOf(folder);

        const auto written =
            AtomicFile::write(folder, "IMG.JPG", "new picture", AtomicFile::Existing::Unique);
        QVERIFY2(written.ok(), written.ok() ? "" : qPrintable(written.error->description));
        QCOMPARE(*written.value, QDir(folder).filePath(result));
        QCOMPARE(readAll(*written.value), QByteArray("new picture"));
        for (const QString& plant : planted) {
            const QString path = QDir(folder).filePath(plant.section(u'=', 0, 0));
            QCOMPARE(inodeOf(path), inodes.value(plant));
            const QString content = plant.section(u'=', 1);
            if (!content.startsWith(u'@'))
                QCOMPARE(readAll(path), content.toUtf8());
        }
        QCOMPARE(readAll(outside), QByteArray("new picture"));
        // The listing may grow by the result only if that name was not there before; when the same
        // bytes were found, it must stay as it was. Any leftover temporary file would show up
        // here, since hidden entries are listed.
        QStringList after = before;
        if (!before.contains(result))
            after << result;
        after.sort();
        QCOMPARE(entriesOf(folder), after);
    }

    // Two files of one run with one name, written at the same time, both
    // stay whole under two names.
    void uniqueWritersNeverMeet() {
        QTemporaryDir dir;
        AtomicFile::Writer first(dir.path(), "IMG_0001.JPG", AtomicFile::Existing::Unique);
        AtomicFile::Writer second(dir.path(), "IMG_0001.JPG", AtomicFile::Existing::Unique);
        QVERIFY(!first.open());
        QVERIFY(!second.open());
        QVERIFY(!first.append("first", 5));
        QVERIFY(!second.append("second", 6));
        // Commits in the opposite order to opening. The test does not fix which writer gets the
        // plain name: it reads each file through the path its own commit returned, and then asks
        // only that both names exist.
        const auto a = second.commit();
        const auto b = first.commit();
        QVERIFY(a.ok() && b.ok());
        QCOMPARE(readAll(*a.value), QByteArray("second"));
        QCOMPARE(readAll(*b.value), QByteArray("first"));
        QCOMPARE(entriesOf(dir.path()), (QStringList{"IMG_0001-1.JPG", "IMG_0001.JPG"}));
    }

    // Temporary files carry their writer's process id and are locked while
    // written: a sweep takes only those that no live writer holds, and an
    // interrupt removes the live ones of this process.
    void temporariesOfTheDeadAreSwept() {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        // Left by a killed writer: no lock on either, whatever the process id.
        const auto plant = [&] {
            return writeFile(dir.filePath(".zuno-1-left.tmp"), "partial") &&
                   writeFile(dir.filePath(QStringLiteral(".zuno-%1-reused.tmp").arg(::getpid())),
                             "partial");
        };
        QVERIFY(plant());
        // Neither name fits the full pattern: the first lacks ".tmp" and the second does not begin
        // with ".zuno-". Both must survive the sweeps.
        QVERIFY(writeFile(dir.filePath(".zuno-notours"), "kept"));
        QVERIFY(writeFile(dir.filePath("IMG.zuno-1-x.tmp"), "kept"));
        // The first writer into the folder sweeps it.
        AtomicFile::Writer live(dir.path(), "IMG.JPG");
        QVERIFY(!live.open());
        QVERIFY(!live.append("half", 4));
        // Of three possible matches only the live writer's own file is left, so opening it has
        // removed both planted ones.
        QCOMPARE(QDir(dir.path()).entryList({".zuno-*.tmp"}, QDir::Files | QDir::Hidden).size(), 1);
        // Planted again to test an explicit sweep while a writer is at work. It must count the two
        // unlocked files and leave the locked one, which carries this process's id just like one
        // of the planted ones.
        QVERIFY(plant());
        const QStringList temporaries =
            QDir(dir.path()).entryList({".zuno-*.tmp"}, QDir::Files | QDir::Hidden);
        QCOMPARE(temporaries.size(), 3);
        QCOMPARE(TemporaryFiles::sweep(folder), 2);
        const QStringList left =
            QDir(dir.path()).entryList({".zuno-*.tmp"}, QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 1);
        QVERIFY(left.first().startsWith(QStringLiteral(".zuno-%1-").arg(::getpid())));
        QVERIFY(QFileInfo::exists(dir.filePath(".zuno-notours")));
        QVERIFY(QFileInfo::exists(dir.filePath("IMG.zuno-1-x.tmp")));

        // What a signal handler does: the live temporary goes, and the writer
        // that owned it fails instead of putting a file in place.
        TemporaryFiles::removeAll();
        QVERIFY(QDir(dir.path()).entryList({".zuno-*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(!live.commit().ok());
        QVERIFY(!QFileInfo::exists(dir.filePath("IMG.JPG")));
    }

    // A link in a cache folder must be neither written through nor read through, so a file outside
    // the cache can be neither changed nor served as a picture.
    void plantedSymlinkIsNotWrittenThrough() {
        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        const QString outside = home() + QStringLiteral("/outside.txt");
        QVERIFY(writeFile(outside, "keep"));
        const QString target = files.dirThumbCache() + QStringLiteral("/IMG_0100.JPG");
        // Creating a link fails if the name is taken, so anything left there by an earlier test
        // goes first.
        QFile::remove(target);
        QVERIFY(QFile::link(outside, target));

        const auto result = files.storeCameraWithData("evil", "/DCIM/IMG_0100.JPG");
        QVERIFY(!result.ok());
        QCOMPARE(readAll(outside), QByteArray("keep"));
        QVERIFY(QFileInfo(target).isSymLink());
        QFile::remove(target);

        // Nor is one in the photo cache served as a cached picture. (No box
        // is configured here, so the fetch fails at once.)
        const QString cached = files.dirPhotoCache() + QStringLiteral("/IMG_0100.JPG");
        QVERIFY(QFile::link(outside, cached));
        bool done = false;
        std::optional<QByteArray> served;
        files.getOriginalMediaDataWithRemotePath("/DCIM/IMG_0100.JPG",
                                                 [&](StorageResult<QByteArray> data) {
                                                     // Becomes true only for a failed fetch. A picture
                                                     // that was served after all would leave it false,
                                                     // and the wait below would then run out and fail the
                                                     // test.
                                                     done = !data.ok();
                                                     served = data.value;
                                                 });
        QTRY_VERIFY(done);
        QVERIFY(!served);
        QFile::remove(cached);
    }

    // Follows one keyed movie through both caches, then compares the record read straight from the
    // catalogue with the one read through the file manager.
    void storesThumbnailsAndPhotos() {
        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        auto& catalogue = ZUNODataManager::sharedInstance();
        const QString entry = QStringLiteral("55,/DCIM/100CANON/MVI_0055.MOV");

        const auto album = files.storeCameraWithData("thumb", entry);
        QCOMPARE(*album.value, files.dirThumbCache() + QStringLiteral("/55,MVI_0055.JPG"));
        QCOMPARE(readAll(*album.value), QByteArray("thumb"));
        // Storing a camera thumbnail writes a file but makes no capture record; that belongs to
        // the capture calls alone.
        QVERIFY(!catalogue.captureWithCaptureID(CardEntry::fromBox(entry)));

        const auto photo = files.storePhotoWithData("movie", entry);
        QCOMPARE(*photo.value, files.dirPhotoCache() + QStringLiteral("/55,MVI_0055.MOV"));
        QCOMPARE(readAll(*photo.value), QByteArray("movie"));
        const auto stored = catalogue.photoWithPhotoID(CardEntry::fromBox(entry));
        QVERIFY(stored);
        QCOMPARE(stored->saveOriginalPath, *photo.value);
        // The catalogue's own record names the thumbnail with the movie's ".MOV", which is not the
        // file written above. That is why the lookup through the file manager below gives a
        // different path.
        QCOMPARE(stored->saveThumbPath, files.dirThumbCache() + QStringLiteral("/55,MVI_0055.MOV"));
        QCOMPARE(stored->photoName, QStringLiteral("MVI_0055.MOV"));
        // Looked up through the file manager, the record follows the current
        // layout: the movie's thumbnail is its ".JPG".
        const auto record = files.photoWithPhotoID(entry);
        QVERIFY(record);
        QCOMPARE(record->saveThumbPath, *album.value);
        QCOMPARE(record->saveOriginalPath, *photo.value);
        // Storing the photo leaves the new record as a pending change; saveContext() is the
        // separate step that saves it.
        QVERIFY(catalogue.hasChanges());
        QVERIFY(!catalogue.saveContext());
    }

    void storesCaptures_data() { onWorkerOrNot(); }
    void storesCaptures() {
        QFETCH(bool, onWorker);
        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        auto& catalogue = ZUNODataManager::sharedInstance();
        const QString entry = QStringLiteral("77,/DCIM/100CANON/IMG_0077.JPG");
        const QString thumb = files.dirThumbCache() + QStringLiteral("/77,IMG_0077.JPG");
        // Planted before the capture is stored, to show that the copy into the thumbnail cache
        // does not overwrite a thumbnail that is already there.
        QVERIFY(writeFile(thumb, "album"));

        const auto stored = storeCapture(files, QByteArray("capture"), entry, onWorker);
        QVERIFY(stored.ok());
        QCOMPARE(*stored.value, files.dirCaptureCache() + QStringLiteral("/77,IMG_0077.JPG"));
        QCOMPARE(readAll(*stored.value), QByteArray("capture"));
        QCOMPARE(readAll(thumb), QByteArray("album")); // an existing thumbnail stays
        const auto capture = catalogue.captureWithCaptureID(CardEntry::fromBox(entry));
        QVERIFY(capture);
        QCOMPARE(capture->localPath, *stored.value);
        QCOMPARE(capture->captureName, QStringLiteral("IMG_0077.JPG"));

        // A new one is copied into the thumbnail cache.
        const QString other = QStringLiteral("78,/DCIM/100CANON/IMG_0078.JPG");
        QVERIFY(storeCapture(files, QByteArray("second"), other, onWorker).ok());
        QCOMPARE(readAll(files.dirThumbCache() + QStringLiteral("/78,IMG_0078.JPG")),
                 QByteArray("second"));

        // Clearing the capture cache drops the records only. The second row therefore starts
        // without a record for this entry but with the capture file of the first row still in
        // place.
        QVERIFY(!files.cleanCaptureCache());
        QVERIFY(!catalogue.captureWithCaptureID(CardEntry::fromBox(entry)));
        QVERIFY(QFileInfo::exists(*stored.value)); // files stay
    }

    void failedCaptureWriteRecordsNothing_data() { onWorkerOrNot(); }
    // A record must never point to a file that was not written. The test tries two failures, no
    // data at all and a folder that cannot be written to, and looks for a record after each.
    void failedCaptureWriteRecordsNothing() {
        QFETCH(bool, onWorker);
        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        auto& catalogue = ZUNODataManager::sharedInstance();
        const QString entry = QStringLiteral("90,/DCIM/IMG_0090.JPG");

        const auto none = storeCapture(files, std::nullopt, entry, onWorker);
        QVERIFY(!none.ok());
        QVERIFY(!catalogue.captureWithCaptureID(CardEntry::fromBox(entry)));

        // The cache folder's place is taken by a regular file: no write can
        // succeed there, even for root.
        const QString folder = files.dirCaptureCache();
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(writeFile(folder, "not a folder"));
        const auto failed = storeCapture(files, QByteArray("x"), entry, onWorker);
        QVERIFY(!failed.ok());
        QCOMPARE(failed.error->kind, StorageError::Kind::WriteFailed);
        QVERIFY(!catalogue.captureWithCaptureID(CardEntry::fromBox(entry)));
        // A failed capture must not leave a thumbnail either, so the copy may happen only after
        // the capture itself has been written.
        QVERIFY(!QFileInfo::exists(files.dirThumbCache() + QStringLiteral("/90,IMG_0090.JPG")));
        // Removes the file standing in for the folder, so that the next row and later tests can
        // have the folder again.
        QVERIFY(QFile::remove(folder));
    }

    // A write that runs out of space keeps the old file and leaves no
    // partial or temporary file behind.
    void fullDiskKeepsTheOldFile() {
        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        const QString entry = QStringLiteral("/DCIM/IMG_0200.JPG");
        const auto first = files.storeCameraWithData("old", entry);
        QVERIFY(first.ok());

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing past the file size limit sends SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write call fails with an error instead, and that is what the
        // storage code has to handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered, so the process may raise it again afterwards. One
        // megabyte against 64 KiB makes sure that the write breaks off in the middle.
        small.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto big = files.storeCameraWithData(QByteArray(1024 * 1024, 'x'), entry);
        // The limit and the signal handler are put back before the result is checked, because a
        // failed check leaves the function at once and later tests would then run under the small
        // limit.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!big.ok());
        QCOMPARE(big.error->kind, StorageError::Kind::WriteFailed);
        QCOMPARE(readAll(*first.value), QByteArray("old"));
        QCOMPARE(entriesOf(files.dirThumbCache()).filter(QStringLiteral("IMG_0200")),
                 QStringList{QStringLiteral("IMG_0200.JPG")});
    }

    // On a full disk every writer fails with the system's reason, leaves
    // nothing under the final name and no temporary file, and keeps the old
    // file; QSaveFile had reported success with empty files.
    void fullDiskFailsEveryWriter() {
        // Gives this test a device folder of its own, apart from the caches the other tests use.
        // The model has to be set before the manager first asks for the folder.
        ZUNODefaults::setCameraModel("Full Disk");
        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        FullDisk disk(files.dirDevice());
        const QString thumbs = files.dirThumbCache();
        const QString captures = files.dirCaptureCache();
        // The old files and both listings are made while there is still room, so that the checks
        // at the end have something to compare with.
        QVERIFY(AtomicFile::write(thumbs, "OLD.JPG", "old thumb").ok());
        QVERIFY(AtomicFile::write(captures, "7,OLD.JPG", "old capture").ok());
        const QStringList thumbsBefore = entriesOf(thumbs);
        const QStringList capturesBefore = entriesOf(captures);
        QVERIFY(disk.fill());

        // Small enough to sit in a write buffer until the end.
        const QByteArray data(4096, 'x');
        QList<std::pair<const char*, StorageResult<QString>>> results;
        // The results are only collected here and checked once the call is over. A failed check
        // inside the lambda would leave just the lambda, and the test would go on.
        disk.whileFull([&] {
            using E = AtomicFile::Existing;
            // Covers each way of placing a file. The Refuse case uses a name that is free, so it
            // can fail only for lack of space and not because the file exists. "7,/DCIM/OLD.JPG"
            // leads to the planted "7,OLD.JPG", so that capture has an old file to lose.
            results = {
                {"new file", AtomicFile::write(thumbs, "NEW.JPG", data)},
                {"replaced file", AtomicFile::write(thumbs, "OLD.JPG", data)},
                {"overwritten file", AtomicFile::write(thumbs, "OLD.JPG", data, E::Overwrite)},
                {"refused mode", AtomicFile::write(thumbs, "NEW.JPG", data, E::Refuse)},
                {"new capture", files.storeCaptureCacheWithData(data, "8,/DCIM/NEW.JPG")},
                {"old capture", files.storeCaptureCacheWithData(data, "7,/DCIM/OLD.JPG")},
                {"album thumbnail", files.storeCameraWithData(data, "/DCIM/OLD.JPG")},
            };
        });
        for (const auto& [what, result] : results) {
            QVERIFY2(!result.ok(), what);
            QCOMPARE(result.error->kind, StorageError::Kind::WriteFailed);
            // The error text must end with the system's own reason, so that a user can see that
            // the disk is full and not merely that a write failed.
            QVERIFY2(result.error->description.endsWith(disk.reason()),
                     qPrintable(result.error->description));
        }
        // The listings include hidden entries, so they show at once that no new name and no
        // temporary file has been left behind.
        QCOMPARE(entriesOf(thumbs), thumbsBefore);
        QCOMPARE(entriesOf(captures), capturesBefore);
        QCOMPARE(readAll(thumbs + QStringLiteral("/OLD.JPG")), QByteArray("old thumb"));
        QCOMPARE(readAll(captures + QStringLiteral("/7,OLD.JPG")), QByteArray("old capture"));
        QVERIFY(!ZUNODataManager::sharedInstance().captureWithCaptureID(
            CardEntry::fromBox("8,/DCIM/NEW.JPG")));
    }

    void cacheSizeAndClearing() {
        ZUNOFileManager files(ZUNODataManager::sharedInstance());
        // Earlier tests have left files in the caches, so the count has to start from zero.
        files.cleanCache();
        QCOMPARE(files.cacheValue(), QStringLiteral("0.00"));
        QVERIFY(files.storePhotoWithData(QByteArray(1024 * 1024, 'p'), "/DCIM/BIG.JPG").ok());
        QVERIFY(files.storeCameraWithData(QByteArray(512 * 1024, 't'), "/DCIM/BIG.JPG").ok());
        // Other device folders count as well.
        const QString other = home() + QStringLiteral("/Pictures/.ZunoRemote/Other/.CaptureCache");
        QVERIFY(QDir().mkpath(other + QStringLiteral("/sub")));
        QVERIFY(writeFile(other + QStringLiteral("/sub/c.JPG"), QByteArray(512 * 1024, 'c')));
        QVERIFY(writeFile(files.dirDevice() + QStringLiteral("/notes.txt"), QByteArray(4096, 'n')));
        // The value is in units of 1024 * 1024 bytes with two decimals: 1 for the photo, 0.5 for
        // the thumbnail and 0.5 for the file in the other device's nested folder make "2.00".
        QCOMPARE(files.cacheValue(), QStringLiteral("2.00"));

        // Downloads belong to the user and lie beside the hidden cache folders, so clearing the
        // cache must leave them alone.
        const QString download = files.dirImageDownload() + QStringLiteral("/kept.JPG");
        QVERIFY(writeFile(download, "mine"));
        // cleanCache() returns the size left after clearing, with an "M" at the end, whereas
        // cacheValue() gives the bare number.
        QCOMPARE(files.cleanCache(), QStringLiteral("0.00M"));
        QVERIFY(QFileInfo(files.dirDevice()).isDir());
        // Only the cache folders are emptied. The device folder and a file lying directly in it
        // stay, while the other device's capture cache goes together with its subfolder.
        QVERIFY(QFileInfo::exists(files.dirDevice() + QStringLiteral("/notes.txt")));
        QVERIFY(!QFileInfo::exists(other));
        QVERIFY(QFileInfo::exists(download));
        QCOMPARE(files.cacheValue(), QStringLiteral("0.00"));
    }
};

// Runs with a QCoreApplication, so no display is needed, yet there is still an event loop for the
// callbacks from the worker. The moc output is included after the class because a Q_OBJECT class
// defined in a source file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(FileNamingTest)
#include "tst_filenaming.moc"
