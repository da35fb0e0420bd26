/*
 * Checks the persistent settings of ZUNODefaults, and the saved networks kept in the same file,
 * against a real settings file in a test location. initTestCase redirects the stores and records
 * the file's path; init empties the file before each case and each data row, so none depends on
 * values left by another. The table-driven cases carry setters and getters as std::function
 * columns: a row writes through ZUNODefaults and reads back through it. Where the file itself
 * matters, a separate QSettings object, the raw bytes or the inode confirm the result. The last
 * case puts a prepared file in place and checks what is read from it.
 */
#include "TestSandbox.h"
#include "base/SavedNetworks.h"
#include "base/ZUNODefaults.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;

using Getter = std::function<QVariant()>;
using Setter = std::function<bool(const QVariant&)>;
// QTest::addColumn and QFETCH take only types declared to the meta-type system, so both function
// types must be declared before a table uses them as columns.
Q_DECLARE_METATYPE(Getter)
Q_DECLARE_METATYPE(Setter)

namespace {

// Turns a null string into an invalid QVariant, so that absent and empty stay apart: QString's own
// comparison calls a null and an empty string equal. A stored "" gives a valid variant and does
// not match QVariant().
QVariant nullable(const QString& text) {
    return text.isNull() ? QVariant() : QVariant(text);
}

// Does the same for optional numbers: std::nullopt becomes an invalid variant, while a stored 0
// stays a valid 0.
QVariant nullable(const std::optional<qint64>& number) {
    return number ? QVariant(*number) : QVariant();
}

// The store as a second client sees it, on the same file.
std::unique_ptr<QSettings> openStore() {
    // Each call makes a new object that the caller owns. The names must be the ones ZUNODefaults
    // uses, since QSettings derives the file's path from them.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(ZUNODefaults::kOrganizationName),
                                       QString::fromLatin1(ZUNODefaults::kApplicationName));
}

} // namespace

// Runs with the credential store unreachable (a D-Bus address with nothing
// behind it): no real keyring is touched, and the paths that must cope with
// a missing store are exercised for real.
class TestZunoDefaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test recognises this name and calls it once, before the first case.
    void initTestCase();
    // Also recognised by name: it runs before each case and again before each row of a table.
    void init();

    void writesInsideTheTestLocation();
    // A slot ending in _data is not a case of its own. Qt Test calls it to fill the table for the
    // slot of the same name without the suffix.
    void absentValues_data();
    void absentValues();
    void storedValues_data();
    void storedValues();
    void writingNothingRemovesTheKey_data();
    void writingNothingRemovesTheKey();
    void autoDownloadAndAutoAlbum_data();
    void autoDownloadAndAutoAlbum();
    void failedFlushIsReported();
    void writeThatChangesNothingLeavesTheFile_data();
    void writeThatChangesNothingLeavesTheFile();
    void writesTogether();
    void storedValueIsToldFromTheAbsentOne();
    void readsAFileOfTheFormerStore();

private:
    // Path of the settings file, set once in initTestCase. The cases that read, replace, block or
    // stat the file directly go through it.
    QString m_settingsPath;
    QString m_savedHome;
};

void TestZunoDefaults::initTestCase() {
    // Before any QSettings exists: its path is fixed on first use.
    isolateUserStores();
    // The path is asked of QSettings instead of being put together here, so it follows the
    // platform's own rules for user-scope files.
    m_settingsPath = openStore()->fileName();
}

void TestZunoDefaults::init() {
    auto settings = openStore();
    settings->clear();
    // Writes the emptied store out at once; the status checked next then covers the access to the
    // file as well. If that check fails, Qt Test does not run the case.
    settings->sync();
    QCOMPARE(settings->status(), QSettings::NoError);
}

void TestZunoDefaults::writesInsideTheTestLocation() {
    // The slash keeps a neighbour with the same beginning from passing: with a root of /tmp/a, the
    // path /tmp/ab/x must not count as inside.
    QVERIFY2(m_settingsPath.startsWith(userStoresRoot() + QLatin1Char('/')),
             qPrintable(m_settingsPath));
    // Qt's standard-paths test mode puts its folders below .qttest, so this part of the path shows
    // that the mode was on when the path was fixed.
    QVERIFY2(m_settingsPath.contains(QLatin1String("/.qttest/")), qPrintable(m_settingsPath));
    QVERIFY(ZUNODefaults::setCameraName(QStringLiteral("location-probe")));
    // Reads the raw bytes, not QSettings, which could answer from memory. Finding the probe here
    // shows that the setter had flushed to this very file by the time it returned.
    QFile file(m_settingsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("ZUNOCameraNameKey=location-probe"));
}

// One row per getter with what it must return when its key is missing. An invalid QVariant stands
// for "nothing", as produced by nullable; the other rows name a concrete default.
void TestZunoDefaults::absentValues_data() {
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QVariant>("expected");

    // The parameter types do the conversion: a lambda becomes a Getter and a plain value a
    // QVariant. Streamed directly into the row, they would have types that do not match the
    // columns.
    auto row = [](const char* name, Getter getter, const QVariant& expected) {
        QTest::newRow(name) << getter << expected;
    };
    row(
        "cameraName", [] { return nullable(ZUNODefaults::cameraName()); }, QVariant());
    row(
        "cameraModel", [] { return nullable(ZUNODefaults::cameraModel()); }, QVariant());
    row(
        "ipAddress", [] { return nullable(ZUNODefaults::ipAddress()); }, QVariant());
    row(
        "firmWareVersion", [] { return nullable(ZUNODefaults::firmWareVersion()); }, QVariant());
    row(
        "currentRouter", [] { return nullable(ZUNODefaults::currentRouter()); }, QVariant());
    row(
        "imageDownloadPosition", [] { return nullable(ZUNODefaults::imageDownloadPosition()); },
        QVariant());
    row(
        "focusStepSizeName", [] { return nullable(ZUNODefaults::focusStepSizeName()); },
        QVariant());
    row(
        "toolbarStatus", [] { return QVariant(ZUNODefaults::toolbarStatus()); }, true);
    row(
        "autoThumbnails", [] { return QVariant(ZUNODefaults::autoThumbnails()); }, true);
    row(
        "ignoreRawThumbnails", [] { return QVariant(ZUNODefaults::ignoreRawThumbnails()); }, true);
    row(
        "autoDownload", [] { return QVariant(ZUNODefaults::autoDownload()); }, false);
    row(
        "autoAlbum", [] { return QVariant(ZUNODefaults::autoAlbum()); }, false);
    row(
        "autoRename", [] { return QVariant(ZUNODefaults::autoRename()); }, false);
    row(
        "afMode", [] { return QVariant(ZUNODefaults::afMode()); }, false);
    row(
        "mirror", [] { return QVariant(ZUNODefaults::mirror()); }, false);
    row(
        "modeSettable", [] { return QVariant(ZUNODefaults::modeSettable()); }, false);
    row(
        "getRouterConnectOpen", [] { return QVariant(ZUNODefaults::getRouterConnectOpen()); },
        false);
    row(
        "descend", [] { return QVariant(ZUNODefaults::descend()); }, qint64(1));
    // Not every number defaults to zero: this one is 2, descend is 1, and the levels further down
    // have their own. Code that reads a missing key as 0 fails on these rows.
    row(
        "focusStepSize", [] { return QVariant(ZUNODefaults::focusStepSize()); }, qint64(2));
    row(
        "rotate", [] { return QVariant(ZUNODefaults::rotate()); }, qint64(0));
    row(
        "liveViewZoom", [] { return QVariant(ZUNODefaults::liveViewZoom()); }, qint64(0));
    row(
        "propertyStatus", [] { return QVariant(ZUNODefaults::propertyStatus()); }, qint64(0));
    row(
        "functionStatus", [] { return QVariant(ZUNODefaults::functionStatus()); }, qint64(0));
    row(
        "peakingLevel", [] { return QVariant(ZUNODefaults::peakingLevel()); }, qint64(0));
    row(
        "zebras", [] { return QVariant(ZUNODefaults::zebras()); }, false);
    row(
        "zebraLevel", [] { return QVariant(ZUNODefaults::zebraLevel()); }, qint64(95));
    row(
        "zebraShadowLevel", [] { return QVariant(ZUNODefaults::zebraShadowLevel()); }, qint64(5));
    row(
        "overlayOpacity", [] { return QVariant(ZUNODefaults::overlayOpacity()); }, qint64(50));
    // A missing count is reported as no value instead of 0, so callers can tell "never set" from a
    // number.
    row(
        "burstNumber", [] { return nullable(ZUNODefaults::burstNumber()); }, QVariant());
    row(
        "burstTop", [] { return nullable(ZUNODefaults::burstTop()); }, QVariant());
    row(
        "exif", [] { return nullable(ZUNODefaults::exif()); }, QVariant());
    // A missing latitude reads as 0.0, so this getter alone cannot tell it from a stored position
    // on the equator.
    row(
        "cameraLatitude", [] { return QVariant(ZUNODefaults::cameraLatitude()); }, 0.0);
    // Only the size is compared, which spares the list from having to be comparable inside a
    // QVariant.
    row(
        "getRouterList", [] { return QVariant(SavedNetworks::getRouterList().size()); },
        qsizetype(0));
}

// Relies on init having emptied the store just before this row; no setter is called here.
void TestZunoDefaults::absentValues() {
    QFETCH(Getter, getter);
    QFETCH(QVariant, expected);
    QCOMPARE(getter(), expected);
}

// Each row writes a value of one type and expects the type the getter promises. The conversions
// matter because a settings file holds text, so a flag or number may come back as a string.
void TestZunoDefaults::storedValues_data() {
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    auto row = [](const char* name, Setter setter, Getter getter, const QVariant& value,
                  const QVariant& expected) {
        QTest::newRow(name) << setter << getter << value << expected;
    };
    const Getter mirror = [] { return QVariant(ZUNODefaults::mirror()); };
    const Getter rotate = [] { return QVariant(ZUNODefaults::rotate()); };
    const Getter descend = [] { return QVariant(ZUNODefaults::descend()); };
    const Getter latitude = [] { return QVariant(ZUNODefaults::cameraLatitude()); };
    const Getter cameraName = [] { return nullable(ZUNODefaults::cameraName()); };

    row("bool stays bool", ZUNODefaults::setMirror, mirror, true, true);
    row("text 1 as bool", ZUNODefaults::setMirror, mirror, QStringLiteral("1"), true);
    // The text "0" is not empty, yet must read as false. A test for mere presence or non-empty
    // text would give true.
    row("text 0 as bool", ZUNODefaults::setMirror, mirror, QStringLiteral("0"), false);
    row(
        "number as bool", ZUNODefaults::setGrid, [] { return QVariant(ZUNODefaults::grid()); }, 1,
        true);
    row(
        "text false as bool", ZUNODefaults::setHistogram,
        [] { return QVariant(ZUNODefaults::histogram()); }, QStringLiteral("false"), false);
    row("text 1 as number", ZUNODefaults::setRotate, rotate, QStringLiteral("1"), qint64(1));
    row("number", ZUNODefaults::setRotate, rotate, 3, qint64(3));
    // Fractions are cut off, not rounded: 2.7 gives 2, where rounding would give 3. The next row
    // asks the same of the text "2.7".
    row("fraction as number", ZUNODefaults::setRotate, rotate, 2.7, qint64(2));
    row("text fraction as number", ZUNODefaults::setRotate, rotate, QStringLiteral("2.7"),
        qint64(2));
    // Text that is no number reads as 0, which is also what rotate returns when absent.
    row("word as number", ZUNODefaults::setRotate, rotate, QStringLiteral("left"), qint64(0));
    row("bool true as number", ZUNODefaults::setDescend, descend, true, qint64(1));
    // Descend defaults to 1, so the 0 expected here can only come from the stored false, not from
    // the fallback.
    row("bool false as number", ZUNODefaults::setDescend, descend, false, qint64(0));
    row("text true as number", ZUNODefaults::setDescend, descend, QStringLiteral("true"),
        qint64(1));
    // 1 << 40 is 1099511627776, beyond 32 bits, so a getter or setter that narrows to int fails
    // here.
    row(
        "wide number", ZUNODefaults::setPropertyStatus,
        [] { return QVariant(ZUNODefaults::propertyStatus()); }, qint64(1) << 40, qint64(1) << 40);
    row(
        "burst count", ZUNODefaults::setBurstNumber,
        [] { return nullable(ZUNODefaults::burstNumber()); }, 25, qint64(25));
    row(
        "exif from text", ZUNODefaults::setExif, [] { return nullable(ZUNODefaults::exif()); },
        QStringLiteral("1"), qint64(1));
    row(
        "af mode number", ZUNODefaults::setAFMode, [] { return QVariant(ZUNODefaults::afMode()); },
        1, true);
    row("latitude", ZUNODefaults::setCameraLatitude, latitude, 48.8566, 48.8566);
    row("latitude from text", ZUNODefaults::setCameraLatitude, latitude, QStringLiteral("-12.5"),
        -12.5);
    row("text", ZUNODefaults::setCameraName, cameraName, QStringLiteral("Canon"),
        QStringLiteral("Canon"));
    row("number as text", ZUNODefaults::setCameraName, cameraName, 42, QStringLiteral("42"));
    // The QLatin1String makes an empty string that is not null. If the store gave back a null
    // string instead, nullable would turn it into an invalid variant and the row would fail.
    row(
        "empty text is not absent", ZUNODefaults::setCurrentRouter,
        [] { return nullable(ZUNODefaults::currentRouter()); }, QString(QLatin1String("")),
        QString(QLatin1String("")));
    // This setter is called with a bool, so a lambda adapts it to the common Setter signature.
    row(
        "toolbar off", [](const QVariant& v) { return ZUNODefaults::setToobarStatus(v.toBool()); },
        [] { return QVariant(ZUNODefaults::toolbarStatus()); }, false, false);
    row(
        "router open",
        [](const QVariant& v) { return ZUNODefaults::setRouterConnectOpen(v.toBool()); },
        [] { return QVariant(ZUNODefaults::getRouterConnectOpen()); }, true, true);
}

void TestZunoDefaults::storedValues() {
    QFETCH(Setter, setter);
    QFETCH(Getter, getter);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // The setter's result is checked as well as the value: it reports whether the write reached
    // the file, as failedFlushIsReported shows.
    QVERIFY(setter(value));
    QCOMPARE(getter(), expected);
}

// In each row the stored value differs from the absent one, for instance 5 against 2 for
// focusStepSize. Otherwise the final comparison would pass even if the removal did nothing.
void TestZunoDefaults::writingNothingRemovesTheKey_data() {
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("absent");

    // The explicit Setter and Getter give the streamed values exactly the column's type, as there
    // is no helper lambda here to convert them.
    QTest::newRow("focusStepSize") << Setter(ZUNODefaults::setFocusStepSize)
                                   << Getter([] { return QVariant(ZUNODefaults::focusStepSize()); })
                                   << QString::fromLatin1(ZUNODefaults::kFocusStepSizeKey)
                                   << QVariant(5) << QVariant(qint64(2));
    QTest::newRow("autoThumbnails")
        << Setter(ZUNODefaults::setAutoThumbnails)
        << Getter([] { return QVariant(ZUNODefaults::autoThumbnails()); })
        << QString::fromLatin1(ZUNODefaults::kAutoThumbnailsKey) << QVariant(false)
        << QVariant(true);
    QTest::newRow("burstNumber") << Setter(ZUNODefaults::setBurstNumber)
                                 << Getter([] { return nullable(ZUNODefaults::burstNumber()); })
                                 << QString::fromLatin1(ZUNODefaults::kBurstNumberKey)
                                 << QVariant(30) << QVariant();
    QTest::newRow("cameraModel") << Setter(ZUNODefaults::setCameraModel)
                                 << Getter([] { return nullable(ZUNODefaults::cameraModel()); })
                                 << QString::fromLatin1(ZUNODefaults::kCameraModelKey)
                                 << QVariant(QStringLiteral("Canon EOS 5D Mark III")) << QVariant();
    // Setting and removing are two functions here; the lambda joins them so that an invalid
    // variant removes, as it does with the other setters.
    QTest::newRow("removeImageDownloadPosition")
        << Setter([](const QVariant& v) {
               return v.isValid() ? ZUNODefaults::setImageDownloadPosition(v)
                                  : ZUNODefaults::removeImageDownloadPosition();
           })
        << Getter([] { return nullable(ZUNODefaults::imageDownloadPosition()); })
        << QString::fromLatin1(ZUNODefaults::kImageDownloadPositionKey)
        << QVariant(QStringLiteral("/data/pictures")) << QVariant();
}

void TestZunoDefaults::writingNothingRemovesTheKey() {
    QFETCH(Setter, setter);
    QFETCH(Getter, getter);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, absent);

    QVERIFY(setter(value));
    // Proves that the key name in the row is the one the setter writes. With a wrong name the two
    // absence checks below would pass without testing anything.
    QVERIFY(ZUNODefaults::objectForKey(key).isValid());
    // An invalid QVariant is the request to remove the key, not a value to be stored.
    QVERIFY(setter(QVariant()));
    QVERIFY(!ZUNODefaults::objectForKey(key).isValid());
    // Looks through a separate settings object too, so the key must be gone from the store and not
    // just hidden by ZUNODefaults.
    QVERIFY(!openStore()->contains(key));
    QCOMPARE(getter(), absent);
}

// The getters combine several settings: download counts only while thumbnails are on, and album
// only while download counts. An invalid variant in the first three columns means that the key is
// absent.
void TestZunoDefaults::autoDownloadAndAutoAlbum_data() {
    QTest::addColumn<QVariant>("download");
    QTest::addColumn<QVariant>("thumbnails");
    QTest::addColumn<QVariant>("album");
    QTest::addColumn<bool>("expectedDownload");
    QTest::addColumn<bool>("expectedAlbum");

    const QVariant none;
    QTest::newRow("nothing stored") << none << none << none << false << false;
    // The missing thumbnails key falls back to true, so download is on; the missing album key
    // falls back to false.
    QTest::newRow("download, thumbnails by default")
        << QVariant(true) << none << none << true << false;
    // Both switches are stored as true, yet both read false, because thumbnails are off. The
    // stored values themselves are left as they are.
    QTest::newRow("download without thumbnails")
        << QVariant(true) << QVariant(false) << QVariant(true) << false << false;
    QTest::newRow("album without download")
        << QVariant(false) << QVariant(true) << QVariant(true) << false << false;
    QTest::newRow("all on") << QVariant(true) << QVariant(true) << QVariant(true) << true << true;
    QTest::newRow("all on as text 1")
        << QVariant(QStringLiteral("1")) << QVariant(QStringLiteral("1"))
        << QVariant(QStringLiteral("1")) << true << true;
}

void TestZunoDefaults::autoDownloadAndAutoAlbum() {
    QFETCH(QVariant, download);
    QFETCH(QVariant, thumbnails);
    QFETCH(QVariant, album);
    // Rows with an invalid variant go through the same setters: removing a key that is already
    // absent must succeed.
    QVERIFY(ZUNODefaults::setAutoDownload(download));
    QVERIFY(ZUNODefaults::setAutoThumbnails(thumbnails));
    QVERIFY(ZUNODefaults::setAutoAlbum(album));
    QTEST(ZUNODefaults::autoDownload(), "expectedDownload");
    QTEST(ZUNODefaults::autoAlbum(), "expectedAlbum");
}

void TestZunoDefaults::failedFlushIsReported() {
    // A folder where the file belongs makes every flush fail, even for root.
    QVERIFY(QFile::remove(m_settingsPath) || !QFile::exists(m_settingsPath));
    // mkpath creates a folder under the file's own name, which is why any file there had to go
    // first.
    QVERIFY(QDir().mkpath(m_settingsPath));
    // The results are kept and checked only after the folder is removed. A failing QVERIFY returns
    // at once and would leave the folder in place, breaking the cases that follow.
    const bool flushed = ZUNODefaults::setRotate(1);
    const bool listFlushed = SavedNetworks::addNewRouter(QStringLiteral("Home"), 0, QString());
    QVERIFY(QDir(m_settingsPath).removeRecursively());
    QVERIFY(!flushed);
    QVERIFY(!listFlushed);
    // With the folder gone, writing must work again. The value differs from the 1 tried above, so
    // it is a real change that has to reach the file.
    QVERIFY(ZUNODefaults::setRotate(2));
}

// Each row gives what the file holds, what is then written, and whether the file may be replaced.
// Only a real difference in value, or in presence, should cost a write.
void TestZunoDefaults::writeThatChangesNothingLeavesTheFile_data() {
    QTest::addColumn<QVariant>("stored"); // as the file holds it; invalid: absent
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("same text") << QVariant(u"Canon"_s) << QVariant(u"Canon"_s) << false;
    QTest::newRow("other text") << QVariant(u"Canon"_s) << QVariant(u"Nikon"_s) << true;
    // A new process reads the file's text back, not the type it was written as.
    QTest::newRow("flag read back as text") << QVariant(u"true"_s) << QVariant(true) << false;
    QTest::newRow("other flag") << QVariant(u"true"_s) << QVariant(false) << true;
    QTest::newRow("number read back as text") << QVariant(u"90"_s) << QVariant(90) << false;
    // QVariant turns a list of one string into that string, so a comparison by text alone would
    // find "a" and the list equal and skip a needed write.
    QTest::newRow("text is not a list")
        << QVariant(u"a"_s) << QVariant(QStringList{u"a"_s}) << true;
    QTest::newRow("removing an absent key") << QVariant() << QVariant() << false;
    QTest::newRow("removing a stored key") << QVariant(u"Canon"_s) << QVariant() << true;
    QTest::newRow("storing an absent key") << QVariant() << QVariant(u"Canon"_s) << true;
}

void TestZunoDefaults::writeThatChangesNothingLeavesTheFile() {
    QFETCH(QVariant, stored);
    QFETCH(QVariant, written);
    QFETCH(bool, rewritten);
    const QString key = u"ZUNOProbeKey"_s;
    {
        auto settings = openStore();
        settings->setValue(u"ZUNOOtherKey"_s, 1); // the file exists either way
        // An invalid variant leaves the key out, which sets up the rows that start from an absent
        // key.
        if (stored.isValid())
            settings->setValue(key, stored);
        // The file must be complete before its inode is taken; a later flush of this object would
        // otherwise look like a rewrite by the call under test.
        settings->sync();
    }
    // Every sync replaces the file by a new one.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(m_settingsPath).constData(), &before), 0);
    QVERIFY(ZUNODefaults::setAndSyncObject(written, key));
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(m_settingsPath).constData(), &after), 0);
    // A replaced file has another inode, whereas two writes in quick succession could carry the
    // same time stamp. For example, "90" in the file and 90 written must leave the inode
    // unchanged.
    QCOMPARE(after.st_ino != before.st_ino, rewritten);
    QCOMPARE(openStore()->value(key).isValid(), written.isValid());
}

// Several settings go out in one call, each entry pairing a setting with its value. An invalid
// value removes its key, just as in the single setters.
void TestZunoDefaults::writesTogether() {
    using S = ZUNODefaults::Settings;
    // Stored first so that the removal in the batch has something to remove.
    QVERIFY(ZUNODefaults::setCameraModel(u"Canon EOS 80D"_s));
    QVERIFY(ZUNODefaults::setAndSyncObjects({ZUNODefaults::entry(S::cameraName, u"Canon"_s),
                                             ZUNODefaults::entry(S::cameraModel, QVariant()),
                                             ZUNODefaults::entry(S::rotate, 90)}));
    auto other = openStore();
    QCOMPARE(other->value(QString::fromLatin1(S::cameraName.key)).toString(), u"Canon"_s);
    QVERIFY(!other->contains(QString::fromLatin1(S::cameraModel.key)));
    QCOMPARE(other->value(QString::fromLatin1(S::rotate.key)).toInt(), 90);
    // The address is read through a copy that a write must drop.
    QVERIFY(ZUNODefaults::setAndSyncObjects({ZUNODefaults::entry(S::ipAddress, u"10.0.0.1"_s)}));
    // This read is part of the test: it fills the copy in memory. Without it, the check after the
    // second write could pass even if that write did not drop the copy.
    QCOMPARE(ZUNODefaults::ipAddress(), u"10.0.0.1"_s);
    // Rotate already holds 90, so only the address changes; an unchanged entry must not keep the
    // changed one from being written.
    QVERIFY(ZUNODefaults::setAndSyncObjects(
        {ZUNODefaults::entry(S::ipAddress, u"10.0.0.2"_s), ZUNODefaults::entry(S::rotate, 90)}));
    QCOMPARE(ZUNODefaults::ipAddress(), u"10.0.0.2"_s);
}

// focusStepSize() returns 2 both for a missing key and for a stored 2, so isStored is needed to
// tell the two apart.
void TestZunoDefaults::storedValueIsToldFromTheAbsentOne() {
    const auto& step = ZUNODefaults::Settings::focusStepSize;
    QVERIFY(!ZUNODefaults::isStored(step));
    QCOMPARE(ZUNODefaults::focusStepSize(), step.absent);
    // The absent value written out is a stored value like any other.
    QVERIFY(ZUNODefaults::setFocusStepSize(step.absent));
    QVERIFY(ZUNODefaults::isStored(step));
    QVERIFY(ZUNODefaults::setValue(step, QVariant()));
    QVERIFY(!ZUNODefaults::isStored(step));
}

// The fixture was written by the store as it was before its settings became
// one table (every setting set to a value other than its absent one, a record
// of an older build that keeps its password, and the program panels' own
// values); the store must read it unchanged.
void TestZunoDefaults::readsAFileOfTheFormerStore() {
    const QString fixture = QFINDTESTDATA("data/preferences-before-table.conf");
    QVERIFY(!fixture.isEmpty());
    // Goes over the file that init has just emptied, so every value found below comes from the
    // fixture.
    QVERIFY(placeCopy(fixture, m_settingsPath));
    // Drops what the store keeps in memory, as a new process would start.
    ZUNODefaults::setStoreName(QString::fromLatin1(ZUNODefaults::kApplicationName));

    // Every row's key is in the file, once: a renamed or doubled key fails.
    // Settings added after the file was written are not in it.
    QSet<QString> newer{QString::fromLatin1(ZUNODefaults::kLiveViewFrameRateKey)};
    for (const char* key :
         {ZUNODefaults::kZebrasKey, ZUNODefaults::kZebraLevelKey, ZUNODefaults::kZebraShadowsKey,
          ZUNODefaults::kZebraShadowLevelKey, ZUNODefaults::kFalseColourKey,
          ZUNODefaults::kWaveformKey, ZUNODefaults::kWaveformParadeKey, ZUNODefaults::kOverlayKey,
          ZUNODefaults::kOverlayOpacityKey, ZUNODefaults::kOverlayDifferenceKey,
          ZUNODefaults::kOverlayReferenceKey, ZUNODefaults::kCameraSerialKey})
        newer.insert(QString::fromLatin1(key));
    // The set drops repeated keys while rows counts every line of the table, so the two differ as
    // soon as two settings share a key.
    QSet<QString> keys;
    int rows = 0;
// Expanded once for each setting. The != demands exactly one of "stored" and "newer": rotate is
// stored and not listed, true != false; zebras is listed and not stored, false != true. A new
// setting absent from the fixture must therefore be added to newer.
#define ZUNO_CHECK_STORED(Type, getter, setter, keyConstant, key, absent)                          \
    QVERIFY2(ZUNODefaults::isStored(ZUNODefaults::Settings::getter) !=                             \
                 newer.contains(QString::fromLatin1(key)),                                         \
             key);                                                                                 \
    keys.insert(QString::fromLatin1(ZUNODefaults::keyConstant));                                   \
    ++rows;
    // The table takes two macros, one for each kind of row; the same check is passed for both so
    // that no row is left out.
    ZUNO_DEFAULTS_SETTINGS(ZUNO_CHECK_STORED, ZUNO_CHECK_STORED)
#undef ZUNO_CHECK_STORED
    QCOMPARE(keys.size(), rows);

    using D = ZUNODefaults;
    QCOMPARE(D::cameraName(), u"Canon EOS 80D"_s);
    QCOMPARE(D::liveViewFrameRate(), qint64(30)); // newer than the file: its default
    QCOMPARE(D::cameraModel(), u"Canon EOS 80D"_s);
    QCOMPARE(D::toolbarStatus(), false);
    QCOMPARE(D::ipAddress(), u"192.168.1.77"_s);
    QCOMPARE(D::cameraLatitude(), 48.8566);
    QCOMPARE(D::cameraLongitude(), -2.3522);
    QCOMPARE(D::firmWareVersion(), u"2.1.7"_s);
    QCOMPARE(D::modeSettable(), true);
    // The added 5 sits in the low bits and 1 << 40 in the high ones, so a loss at either end
    // shows.
    QCOMPARE(D::propertyStatus(), (qint64(1) << 40) + 5);
    QCOMPARE(D::functionStatus(), qint64(12345));
    // Stored on, but without thumbnails neither download nor album is on.
    QCOMPARE(D::value(D::Settings::autoAlbum), true);
    QCOMPARE(D::value(D::Settings::autoDownload), true);
    QCOMPARE(D::autoThumbnails(), false);
    QCOMPARE(D::autoDownload(), false);
    QCOMPARE(D::autoAlbum(), false);
    QCOMPARE(D::autoRename(), true);
    QCOMPARE(D::ignoreRawThumbnails(), false);
    QCOMPARE(D::addGPS(), true);
    QCOMPARE(D::descend(), qint64(0));
    QCOMPARE(D::imageDownloadPosition(), u"/home/user/Pictures/ZUNO downloads"_s);
    QCOMPARE(D::bulb(), true);
    QCOMPARE(D::cut(), true);
    QCOMPARE(D::afMode(), true);
    QCOMPARE(D::burstNumber(), std::optional<qint64>(7));
    QCOMPARE(D::burstTop(), std::optional<qint64>(3));
    QCOMPARE(D::burstBottom(), std::optional<qint64>(1));
    QCOMPARE(D::focusStepSize(), qint64(3));
    QCOMPARE(D::focusStepSizeName(), u"Large"_s);
    QCOMPARE(D::focusPeaking(), true);
    QCOMPARE(D::peakingColor(), qint64(2));
    QCOMPARE(D::peakingLevel(), qint64(1));
    QCOMPARE(D::mirror(), true);
    QCOMPARE(D::rotate(), qint64(2));
    QCOMPARE(D::grid(), true);
    QCOMPARE(D::gridColor(), qint64(3));
    QCOMPARE(D::colorSpace(), qint64(1));
    QCOMPARE(D::histogram(), true);
    QCOMPARE(D::exif(), std::optional<qint64>(1));
    QCOMPARE(D::liveviewAtStartup(), true);
    QCOMPARE(D::keepLiveview(), true);
    QCOMPARE(D::liveViewZoom(), qint64(5));
    QCOMPARE(D::clipping(), true);
    QCOMPARE(D::liveViewReadout(), true);
    QCOMPARE(D::currentRouter(), u"Home Wi-Fi"_s);
    QCOMPARE(D::getRouterConnectOpen(), true);

    // The saved networks, the older build's record with its password still
    // in it (moving it needs the credential store, which is away here).
    QStringList networks;
    for (const QVariantMap& record : SavedNetworks::getRouterList())
        networks << u"%1:%2:%3"_s.arg(
            record.value(QString::fromLatin1(SavedNetworks::kSaveRouterSSIDKey)).toString(),
            record.value(QString::fromLatin1(SavedNetworks::kSaveRouterEncryptionenKey)).toString(),
            record.value(QString::fromLatin1(SavedNetworks::kSaveRouterSaveKey)).toString());
    // Name, encryption and save flag are joined into one text per network. Comparing lists also
    // fixes the order in which the records are returned.
    QCOMPARE(networks, (QStringList{u"Office:3:true"_s, u"Cafe:0:false"_s, u"Attic:2:true"_s}));
    QCOMPARE(SavedNetworks::getRouterInfoWithSSID(u"Attic"_s)
                 ->value(QString::fromLatin1(SavedNetworks::kSaveRouterPasswordKey))
                 .toString(),
             u"attic-fixture-password"_s);
    // The answers agree with the save flags in the list above: true for Office, false for Cafe.
    QVERIFY(SavedNetworks::savedPassword(u"Office"_s));
    QVERIFY(!SavedNetworks::savedPassword(u"Cafe"_s));

    // The program panels' values (src/programs reads them into its types).
    QCOMPARE(D::focusStackNumber(), u"10"_s);
    QCOMPARE(D::focusStackStep(), u"5"_s);
    QCOMPARE(D::bulbMinutes(), qint64(2));
    QCOMPARE(D::bulbSeconds(), qint64(30));
    QCOMPARE(D::timeLapseChoices(), (QVariantMap{{u"frames"_s, qint64(120)},
                                                 {u"delay"_s, qint64(65)},
                                                 {u"interval"_s, qint64(30)}}));
    // Reads a key directly, without a typed getter, and returns the plain QVariant.
    const auto raw = [](const char* key) { return D::objectForKey(QString::fromLatin1(key)); };
    QCOMPARE(raw(PreferenceKeys::kTimeLapseLastJobKey).toMap(),
             (QVariantMap{{u"box"_s, u"192.168.1.77"_s},
                          {u"frames"_s, qint64(120)},
                          {u"interval"_s, qint64(30)}}));
    QCOMPARE(D::bracketingChoices(),
             (QVariantMap{
                 {u"property"_s, u"Shutter Speed"_s}, {u"step"_s, u"1"_s}, {u"shots"_s, u"5"_s}}));
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestZunoDefaults)
#include "tst_zunodefaults.moc"
