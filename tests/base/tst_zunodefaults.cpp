/*
 * Checks the typed settings of ZUNODefaults and its stored router list, with no credential store
 * to answer. initTestCase() redirects the user's stores before the first QSettings is made, and
 * init() empties the file before every test and data row, so each starts with nothing stored. Most
 * checks write through ZUNODefaults and then read back through its getters, through a second
 * QSettings or from the raw file, depending on whether the value, the key or the bytes matter. The
 * tables carry getters, setters and whole operations as std::function columns, so one test body
 * serves many settings.
 */
#include "TestSandbox.h"
#include "base/ZUNODefaults.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using Getter = std::function<QVariant()>;
using Setter = std::function<bool(const QVariant&)>;
// These function types travel through QTest data columns, which hold their values by meta type.
Q_DECLARE_METATYPE(Getter)
Q_DECLARE_METATYPE(Setter)

namespace {

// Tests for null and not for empty, so a stored empty text stays a valid value and only an absent
// one turns into an invalid QVariant.
QVariant nullable(const QString& text) {
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant nullable(const std::optional<qint64>& number) {
    return number ? QVariant(*number) : QVariant();
}

// The store as a second client sees it, on the same file.
std::unique_ptr<QSettings> openStore() {
    // The names have to be the constants ZUNODefaults itself goes by, or this would open another
    // file and every check through it would look at the wrong place.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(ZUNODefaults::kOrganizationName),
                                       QString::fromLatin1(ZUNODefaults::kApplicationName));
}

// Compact network lists: "A:1:y B:0:n C:2:-" is name, security type and
// confirmed flag (y, n, or - for a record without the flag).
QVariantList records(const QString& layout) {
    QVariantList list;
    // Skipping empty parts makes an empty layout give an empty list instead of one broken record.
    for (const QString& item : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        // "A:1:y" becomes name A, type 1, flag true. All three parts must be present, as they are
        // read by position.
        QVariantMap record{{QString::fromLatin1(ZUNODefaults::kSaveRouterSSIDKey), parts.at(0)},
                           {QString::fromLatin1(ZUNODefaults::kSaveRouterEncryptionenKey),
                            parts.at(1).toLongLong()}};
        // With "-" the key is left out, which is not the same as false: some operations have to
        // cope with records that never had the flag.
        if (parts.at(2) != QLatin1String("-"))
            record.insert(QString::fromLatin1(ZUNODefaults::kSaveRouterSaveKey),
                          parts.at(2) == QLatin1String("y"));
        list.append(record);
    }
    return list;
}

// The reverse of records(), so an expected list can be written in the same compact form and a
// mismatch is readable in the log.
QString describe(const QList<QVariantMap>& list) {
    QStringList items;
    for (const QVariantMap& record : list) {
        // Looks at whether the value exists before reading it as a bool, since a missing flag
        // would otherwise print as "n".
        const QVariant save = record.value(QString::fromLatin1(ZUNODefaults::kSaveRouterSaveKey));
        items << QStringLiteral("%1:%2:%3")
                     .arg(record.value(QString::fromLatin1(ZUNODefaults::kSaveRouterSSIDKey))
                              .toString())
                     .arg(
                         record.value(QString::fromLatin1(ZUNODefaults::kSaveRouterEncryptionenKey))
                             .toLongLong())
                     .arg(save.isValid() ? (save.toBool() ? "y" : "n") : "-");
    }
    return items.join(QLatin1Char(' '));
}

// Searches a value to any depth, as the router list is a list of maps. It works on decoded values
// and so finds text that the file's escapes would hide from a search of the raw bytes.
bool mentions(const QVariant& value, const QString& secret) {
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        for (const QVariant& element : value.toList())
            if (mentions(element, secret))
                return true;
        return false;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        // Keys are searched as well as values, so a secret used as a map key would also be found.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key().contains(secret) || mentions(it.value(), secret))
                return true;
        return false;
    }
    default:
        return value.toString().contains(secret);
    }
}

} // namespace

// Runs with the credential store unreachable (a D-Bus address with nothing
// behind it): no real keyring is touched, and the paths that must cope with
// a missing store are exercised for real.
class TestZunoDefaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void writesInsideTheTestLocation();
    void absentValues_data();
    void absentValues();
    void storedValues_data();
    void storedValues();
    void writingNothingRemovesTheKey_data();
    void writingNothingRemovesTheKey();
    void autoDownloadAndAutoAlbum_data();
    void autoDownloadAndAutoAlbum();
    void failedFlushIsReported();

    void networkList_data();
    void networkList();
    void emptiedListStaysStored();
    void routerLookups();
    void concurrentEditsLoseNothing();

    void passwordNeverInSettingsWithoutStore();
    void legacyPasswordIsReadAndKeptWithoutStore();
    void completionsComeBackToTheCaller_data();
    void completionsComeBackToTheCaller();

private:
    // Path of the redirected settings file, used to read its raw bytes and, in
    // failedFlushIsReported(), to put a folder in its place.
    QString m_settingsPath;
    QString m_savedHome;
};

void TestZunoDefaults::initTestCase() {
    // Before any QSettings exists: its path is fixed on first use.
    isolateUserStores();
    m_settingsPath = openStore()->fileName();
}

void TestZunoDefaults::init() {
    auto settings = openStore();
    // Cleared and synced at once, so the file itself is empty too. The status check stops a test
    // from starting on leftovers after a failed write.
    settings->clear();
    settings->sync();
    QCOMPARE(settings->status(), QSettings::NoError);
}

void TestZunoDefaults::writesInsideTheTestLocation() {
    // The slash after the root keeps a sibling folder whose name merely begins the same way from
    // passing.
    QVERIFY2(m_settingsPath.startsWith(userStoresRoot() + QLatin1Char('/')),
             qPrintable(m_settingsPath));
    // The .qttest folder is where the test mode of QStandardPaths puts its locations.
    QVERIFY2(m_settingsPath.contains(QLatin1String("/.qttest/")), qPrintable(m_settingsPath));
    QVERIFY(ZUNODefaults::setCameraName(QStringLiteral("location-probe")));
    QFile file(m_settingsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads the file directly after the setter, without any QSettings in between, so this also
    // shows that the setter writes to disk and does not only change a value in memory.
    QVERIFY(file.readAll().contains("ZUNOCameraNameKey=location-probe"));
}

void TestZunoDefaults::absentValues_data() {
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QVariant>("expected");

    // Lets each row give its expected value as a plain bool, number or text, which the QVariant
    // parameter converts.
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
    // From here on the getters have a default, so their result alone cannot tell an absent value
    // from a stored one that equals it. The getters wrapped in nullable() can tell.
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
    // Two numbers do not start at zero: descend gives 1 and focusStepSize gives 2. Code that takes
    // 0 for "not stored" would be wrong for both.
    row(
        "descend", [] { return QVariant(ZUNODefaults::descend()); }, qint64(1));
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
    // Absent here means no value at all, unlike the numbers above, which fall back to a default.
    row(
        "burstNumber", [] { return nullable(ZUNODefaults::burstNumber()); }, QVariant());
    row(
        "burstTop", [] { return nullable(ZUNODefaults::burstTop()); }, QVariant());
    row(
        "exif", [] { return nullable(ZUNODefaults::exif()); }, QVariant());
    row(
        "cameraLatitude", [] { return QVariant(ZUNODefaults::cameraLatitude()); }, 0.0);
    // Compared by size, because an absent list and an empty one look the same through this getter.
    row(
        "getRouterList", [] { return QVariant(ZUNODefaults::getRouterList().size()); },
        qsizetype(0));
}

void TestZunoDefaults::absentValues() {
    QFETCH(Getter, getter);
    QFETCH(QVariant, expected);
    QCOMPARE(getter(), expected);
}

void TestZunoDefaults::storedValues_data() {
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // The value is passed to the setter as given, and the conversion to the getter's type is what
    // each row checks. A stored number may therefore be a text, a bool or a fraction.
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
    row("text 0 as bool", ZUNODefaults::setMirror, mirror, QStringLiteral("0"), false);
    row(
        "number as bool", ZUNODefaults::setGrid, [] { return QVariant(ZUNODefaults::grid()); }, 1,
        true);
    row(
        "text false as bool", ZUNODefaults::setHistogram,
        [] { return QVariant(ZUNODefaults::histogram()); }, QStringLiteral("false"), false);
    row("text 1 as number", ZUNODefaults::setRotate, rotate, QStringLiteral("1"), qint64(1));
    row("number", ZUNODefaults::setRotate, rotate, 3, qint64(3));
    // Cut and not rounded: 2.7 gives 2, where rounding would give 3. The next row asks the same of
    // the text "2.7".
    row("fraction as number", ZUNODefaults::setRotate, rotate, 2.7, qint64(2));
    row("text fraction as number", ZUNODefaults::setRotate, rotate, QStringLiteral("2.7"),
        qint64(2));
    // A word that is no number reads as 0 and does not make the getter fail.
    row("word as number", ZUNODefaults::setRotate, rotate, QStringLiteral("left"), qint64(0));
    row("bool true as number", ZUNODefaults::setDescend, descend, true, qint64(1));
    // The expected 0 differs from the default of 1 for descend, so this row shows that the stored
    // value was really read.
    row("bool false as number", ZUNODefaults::setDescend, descend, false, qint64(0));
    row("text true as number", ZUNODefaults::setDescend, descend, QStringLiteral("true"),
        qint64(1));
    // 1 << 40 is 1099511627776 and does not fit in 32 bits; a getter that went through int would
    // lose it.
    row(
        "wide number", ZUNODefaults::setPropertyStatus,
        [] { return QVariant(ZUNODefaults::propertyStatus()); }, qint64(1) << 40, qint64(1) << 40);
    row(
        "burst count", ZUNODefaults::setBurstNumber,
        [] { return nullable(ZUNODefaults::burstNumber()); }, 25, qint64(25));
    row(
        "exif from text", ZUNODefaults::setExif, [] { return nullable(ZUNODefaults::exif()); },
        QStringLiteral("1"), qint64(1));
    // The setter takes a number while the getter answers with a bool, so 1 comes back as true.
    row(
        "af mode number", ZUNODefaults::setAFMode, [] { return QVariant(ZUNODefaults::afMode()); },
        1, true);
    row("latitude", ZUNODefaults::setCameraLatitude, latitude, 48.8566, 48.8566);
    row("latitude from text", ZUNODefaults::setCameraLatitude, latitude, QStringLiteral("-12.5"),
        -12.5);
    row("text", ZUNODefaults::setCameraName, cameraName, QStringLiteral("Canon"),
        QStringLiteral("Canon"));
    row("number as text", ZUNODefaults::setCameraName, cameraName, 42, QStringLiteral("42"));
    row(
        "empty text is not absent", ZUNODefaults::setCurrentRouter,
        [] { return nullable(ZUNODefaults::currentRouter()); }, QString(QLatin1String("")),
        QString(QLatin1String("")));
    // This setter takes a bool, so a lambda fits it to the Setter type. Off is the telling value,
    // because on is also what an absent key gives.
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
    // The setters report whether the value was flushed, so a failed write ends the row before the
    // getter is compared.
    QVERIFY(setter(value));
    QCOMPARE(getter(), expected);
}

void TestZunoDefaults::writingNothingRemovesTheKey_data() {
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("absent");

    // The value written must differ from the default, here 5 against 2. Otherwise the last check
    // of the test could not tell a removed key from one left in place.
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
    // Removing has a function of its own here, so the lambda sends the invalid value to it and
    // every other value to the setter.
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
    // Proves that the key was there first, so that its absence after the next write means it was
    // removed.
    QVERIFY(ZUNODefaults::objectForKey(key).isValid());
    QVERIFY(setter(QVariant()));
    QVERIFY(!ZUNODefaults::objectForKey(key).isValid());
    // Asked of a separate QSettings, so the key is gone from the store and not just hidden by the
    // getter.
    QVERIFY(!openStore()->contains(key));
    QCOMPARE(getter(), absent);
}

// The getters combine settings: download counts only with thumbnails on, and album only when
// download counts as well. Thumbnails are on when nothing is stored, so a stored download alone is
// enough for the first and not for the second.
void TestZunoDefaults::autoDownloadAndAutoAlbum_data() {
    QTest::addColumn<QVariant>("download");
    QTest::addColumn<QVariant>("thumbnails");
    QTest::addColumn<QVariant>("album");
    QTest::addColumn<bool>("expectedDownload");
    QTest::addColumn<bool>("expectedAlbum");

    // An invalid value stands for "not stored", as the setters remove the key for it.
    const QVariant none;
    QTest::newRow("nothing stored") << none << none << none << false << false;
    QTest::newRow("download, thumbnails by default")
        << QVariant(true) << none << none << true << false;
    // Both stored switches are on, yet both results are off: missing thumbnails turn off download,
    // and that in turn turns off album.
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
    // All three are written before anything is read, since each result depends on more than one of
    // them.
    QVERIFY(ZUNODefaults::setAutoDownload(download));
    QVERIFY(ZUNODefaults::setAutoThumbnails(thumbnails));
    QVERIFY(ZUNODefaults::setAutoAlbum(album));
    QTEST(ZUNODefaults::autoDownload(), "expectedDownload");
    QTEST(ZUNODefaults::autoAlbum(), "expectedAlbum");
}

void TestZunoDefaults::failedFlushIsReported() {
    // A folder where the file belongs makes every flush fail, even for root.
    QVERIFY(QFile::remove(m_settingsPath) || !QFile::exists(m_settingsPath));
    QVERIFY(QDir().mkpath(m_settingsPath));
    const bool flushed = ZUNODefaults::setRotate(1);
    const bool listFlushed = ZUNODefaults::addNewRouter(QStringLiteral("Home"), 0, QString());
    // The folder goes before the results are checked, because a failing check returns at once and
    // would leave it in the way of every later test.
    QVERIFY(QDir(m_settingsPath).removeRecursively());
    QVERIFY(!flushed);
    QVERIFY(!listFlushed);
    // With the path free again a write succeeds, so an earlier failure does not stick.
    QVERIFY(ZUNODefaults::setRotate(2));
}

void TestZunoDefaults::networkList_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("after");

    QTest::newRow("add to empty list") << ""
                                       << "add Home 3"
                                       << "Home:3:n";
    QTest::newRow("add new name appends") << "A:1:y"
                                          << "add B 2"
                                          << "A:1:y B:2:n";
    // A is taken out and appended with the new type 4, while its confirmed flag stays y. A network
    // that once worked does not become unconfirmed by being added again.
    QTest::newRow("add known name moves it last, keeps confirmed") << "A:1:y B:0:n C:2:n"
                                                                   << "add A 4"
                                                                   << "B:0:n C:2:n A:4:y";
    QTest::newRow("add known unconfirmed name") << "A:1:n B:0:y"
                                                << "add A 0"
                                                << "B:0:y A:0:n";
    QTest::newRow("add gives a missing flag false") << "A:1:- B:0:y"
                                                    << "add A 1"
                                                    << "B:0:y A:1:n";
    // Both records of A move to the end in their old order and both get type 5, but each keeps its
    // own flag.
    QTest::newRow("add moves every record of the name") << "A:1:y B:0:n A:2:n"
                                                        << "add A 5"
                                                        << "B:0:n A:5:y A:5:n";
    QTest::newRow("save confirms and moves last") << "A:1:n B:0:n"
                                                  << "save A"
                                                  << "B:0:n A:1:y";
    // Nothing changes, but the call still has to return true: the result speaks of the flush and
    // not of whether the name was found.
    QTest::newRow("save unknown name changes nothing") << "A:1:n"
                                                       << "save Z"
                                                       << "A:1:n";
    // Only A:1:y goes and the second record of the name stays, unlike adding, which touches all of
    // them.
    QTest::newRow("remove takes the first only") << "A:1:y B:0:n A:2:n"
                                                 << "remove A"
                                                 << "B:0:n A:2:n";
    QTest::newRow("remove unknown name") << "A:1:y"
                                         << "remove Z"
                                         << "A:1:y";
    // D has no flag and goes together with B, so a missing flag counts as unconfirmed.
    QTest::newRow("remove wrong keeps confirmed in order") << "A:1:y B:0:n C:2:y D:0:-"
                                                           << "removeWrong"
                                                           << "A:1:y C:2:y";
    QTest::newRow("remove wrong on all unconfirmed") << "A:1:n B:0:n"
                                                     << "removeWrong"
                                                     << "";
}

void TestZunoDefaults::networkList() {
    QFETCH(QString, before);
    QFETCH(QString, operation);
    QFETCH(QString, after);

    QVERIFY(ZUNODefaults::setAndSyncObject(records(before),
                                           QString::fromLatin1(ZUNODefaults::kAddNewRouterKey)));
    // The first word picks the call and the others are its arguments. "removeWrong" has none and
    // is reached by the final else, so a new operation needs a branch before that one.
    const QStringList words = operation.split(QLatin1Char(' '));
    bool flushed = false;
    if (words.at(0) == QLatin1String("add"))
        flushed = ZUNODefaults::addNewRouter(words.at(1), words.at(2).toLongLong(), QString());
    else if (words.at(0) == QLatin1String("save"))
        flushed = ZUNODefaults::saveRouter(words.at(1));
    else if (words.at(0) == QLatin1String("remove"))
        flushed = ZUNODefaults::removeRouter(words.at(1));
    else
        flushed = ZUNODefaults::removeAllWrongRouter();
    // Checked for each operation, including those that leave the list as it was.
    QVERIFY(flushed);
    QCOMPARE(describe(ZUNODefaults::getRouterList()), after);
}

// Removing the last record must leave an empty list under the key and not remove the key.
// getRouterList() gives an empty list in both cases, so the key is checked through a second
// QSettings.
void TestZunoDefaults::emptiedListStaysStored() {
    QVERIFY(ZUNODefaults::setAndSyncObject(records(QStringLiteral("A:1:n B:0:n")),
                                           QString::fromLatin1(ZUNODefaults::kAddNewRouterKey)));
    QVERIFY(ZUNODefaults::removeAllWrongRouter());
    QVERIFY(openStore()->contains(QString::fromLatin1(ZUNODefaults::kAddNewRouterKey)));
    QVERIFY(ZUNODefaults::getRouterList().isEmpty());
}

void TestZunoDefaults::routerLookups() {
    QVariantList list = records(QStringLiteral("A:1:n B:3:y A:2:y"));
    QVariantMap textFlag = records(QStringLiteral("C:0:-")).at(0).toMap();
    // The flag is stored as the text "1" instead of a bool, and has to count as confirmed all the
    // same.
    textFlag.insert(QString::fromLatin1(ZUNODefaults::kSaveRouterSaveKey), QStringLiteral("1"));
    list.append(textFlag);
    // An element that is no map must neither break the lookups nor be counted as a record.
    list.append(QStringLiteral("not a record"));
    QVERIFY(
        ZUNODefaults::setAndSyncObject(list, QString::fromLatin1(ZUNODefaults::kAddNewRouterKey)));

    const std::optional<QVariantMap> a = ZUNODefaults::getRouterInfoWithSSID(QStringLiteral("A"));
    QVERIFY(a.has_value());
    // Type 1 belongs to the first record of A; the later one has type 2.
    QCOMPARE(a->value(QString::fromLatin1(ZUNODefaults::kSaveRouterEncryptionenKey)).toInt(), 1);
    QVERIFY(!ZUNODefaults::getRouterInfoWithSSID(QStringLiteral("Z")).has_value());

    QVERIFY(!ZUNODefaults::savedPassword(QStringLiteral("A"))); // the first record counts
    QVERIFY(ZUNODefaults::savedPassword(QStringLiteral("B")));
    QVERIFY(ZUNODefaults::savedPassword(QStringLiteral("C")));
    QVERIFY(!ZUNODefaults::savedPassword(QStringLiteral("Z")));
    // The stored list has five elements, A, B, A, C and the text, and only the four maps are
    // returned.
    QCOMPARE(ZUNODefaults::getRouterList().size(), 4);

    // An edit carries what it does not understand along.
    QVERIFY(ZUNODefaults::saveRouter(QStringLiteral("B")));
    QVERIFY(ZUNODefaults::objectForKey(QString::fromLatin1(ZUNODefaults::kAddNewRouterKey))
                .toList()
                .contains(QStringLiteral("not a record")));
}

// Eight threads each add 25 networks and confirm every second one, all in one stored list. Each
// edit rewrites that list, so one made from an outdated copy would drop another thread's record or
// flag.
void TestZunoDefaults::concurrentEditsLoseNothing() {
    constexpr int threads = 8;
    constexpr int perThread = 25;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([t] {
            for (int i = 0; i < perThread; ++i) {
                const QString name = QStringLiteral("net-%1-%2").arg(t).arg(i);
                ZUNODefaults::addNewRouter(name, i % 4, QString());
                // Even numbers are confirmed, 13 of the 25 in each thread. The check at the end
                // uses the same rule, so a lost confirmation is noticed as well as a lost record.
                if (i % 2 == 0)
                    ZUNODefaults::saveRouter(name);
            }
        }));
        workers.back()->start();
    }
    for (auto& worker : workers)
        QVERIFY(worker->wait(60000));

    const QList<QVariantMap> list = ZUNODefaults::getRouterList();
    QCOMPARE(list.size(), threads * perThread);
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            const QString name = QStringLiteral("net-%1-%2").arg(t).arg(i);
            const std::optional<QVariantMap> record = ZUNODefaults::getRouterInfoWithSSID(name);
            QVERIFY2(record.has_value(), qPrintable(name));
            // Odd numbers must still be unconfirmed, so a flag that landed on the wrong record
            // would also be caught.
            QCOMPARE(ZUNODefaults::savedPassword(name), i % 2 == 0);
        }
    }
}

void TestZunoDefaults::passwordNeverInSettingsWithoutStore() {
    const QString secret = QStringLiteral("Snowy-Hull-Pony-Tusk");
    std::optional<CredentialResult> outcome;
    bool calledAtOnce = true;
    // Returns true although the password cannot be kept: the record is saved in any case, and the
    // failure of the store comes only through the completion.
    QVERIFY(ZUNODefaults::addNewRouter(QStringLiteral("Cafe"), 3, secret,
                                       [&](const CredentialResult& r) { outcome = r; }));
    // Taken before the event loop runs again, so it is true only if the completion was called
    // inside addNewRouter() itself.
    calledAtOnce = outcome.has_value();
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 30000);
    QVERIFY(!calledAtOnce);
    QVERIFY(!outcome->ok);
    QVERIFY(outcome->storeUnavailable);
    // Error texts tend to be logged or shown, so they must not carry the password either.
    QVERIFY(!outcome->errorText.contains(secret));

    QVERIFY(ZUNODefaults::getRouterInfoWithSSID(QStringLiteral("Cafe")).has_value());
    QVERIFY(!ZUNODefaults::getRouterInfoWithSSID(QStringLiteral("Cafe"))
                 ->contains(QString::fromLatin1(ZUNODefaults::kSaveRouterPasswordKey)));
    auto settings = openStore();
    // Looks through the decoded values. The raw search further down covers the bytes of the file,
    // where text inside a stored list is escaped and could be missed; neither check replaces the
    // other.
    for (const QString& key : settings->allKeys())
        QVERIFY2(!mentions(settings->value(key), secret), qPrintable(key));
    QFile file(m_settingsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(secret.toUtf8()));

    std::optional<CredentialResult> readBack;
    ZUNODefaults::routerPassword(QStringLiteral("Cafe"),
                                 [&](const CredentialResult& r) { readBack = r; });
    QTRY_VERIFY_WITH_TIMEOUT(readBack.has_value(), 30000);
    QVERIFY(!readBack->ok);
    // Reading must say that the store is missing and not that there is no password, or a caller
    // could take a protected network for one without a saved password.
    QVERIFY(readBack->storeUnavailable);
    QVERIFY(readBack->password.isEmpty());
}

void TestZunoDefaults::legacyPasswordIsReadAndKeptWithoutStore() {
    QVariantList list = records(QStringLiteral("Old:3:y"));
    QVariantMap legacy = list.at(0).toMap();
    legacy.insert(QString::fromLatin1(ZUNODefaults::kSaveRouterPasswordKey),
                  QStringLiteral("old-secret"));
    // toMap() gives a copy, so the changed record has to be put back into the list.
    list[0] = legacy;
    QVERIFY(
        ZUNODefaults::setAndSyncObject(list, QString::fromLatin1(ZUNODefaults::kAddNewRouterKey)));
    QFile file(m_settingsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is kept for a byte comparison after the failed migration.
    const QByteArray before = file.readAll();
    file.close();

    const std::optional<QVariantMap> record =
        ZUNODefaults::getRouterInfoWithSSID(QStringLiteral("Old"));
    QVERIFY(record.has_value());
    QCOMPARE(record->value(QString::fromLatin1(ZUNODefaults::kSaveRouterPasswordKey)).toString(),
             QStringLiteral("old-secret"));

    std::optional<CredentialResult> password;
    ZUNODefaults::routerPassword(QStringLiteral("Old"),
                                 [&](const CredentialResult& r) { password = r; });
    QTRY_VERIFY_WITH_TIMEOUT(password.has_value(), 30000);
    // Succeeds without a store, because the password is still in the record and is answered from
    // there.
    QVERIFY(password->ok);
    QCOMPARE(password->password, QStringLiteral("old-secret"));

    std::optional<ZUNODefaults::MigrationResult> migration;
    ZUNODefaults::migrateLegacyPasswords(
        [&](const ZUNODefaults::MigrationResult& r) { migration = r; });
    QTRY_VERIFY_WITH_TIMEOUT(migration.has_value(), 30000);
    QCOMPARE(migration->migrated, 0);
    // One password was found and could not be moved, so it counts as failed. storeUnavailable
    // gives the reason.
    QCOMPARE(migration->failed, 1);
    QVERIFY(migration->storeUnavailable);

    // The file is opened again by name, so a settings file that had been replaced by a new one
    // would be read and noticed too.
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A migration that cannot store the password must leave the record untouched, since that is
    // the only copy left.
    QCOMPARE(file.readAll(), before);
    QCOMPARE(ZUNODefaults::getRouterInfoWithSSID(QStringLiteral("Old"))
                 ->value(QString::fromLatin1(ZUNODefaults::kSaveRouterPasswordKey))
                 .toString(),
             QStringLiteral("old-secret"));
}

using Operation = std::function<void(std::function<void()> done, const QObject* context)>;
// Each operation wraps one call and reduces its completion to done(), so calls with different
// result types can share one test body.
Q_DECLARE_METATYPE(Operation)

void TestZunoDefaults::completionsComeBackToTheCaller_data() {
    QTest::addColumn<Operation>("operation");

    QTest::newRow("network added without password")
        << Operation([](std::function<void()> done, const QObject* context) {
               ZUNODefaults::addNewRouter(
                   QStringLiteral("Open"), 0, QString(),
                   [done](const CredentialResult&) { done(); }, context);
           });
    // "Old" has its password in the record, so this answer needs no store. It is the case most
    // easily answered inside the call, which the test forbids.
    QTest::newRow("password kept in the record")
        << Operation([](std::function<void()> done, const QObject* context) {
               ZUNODefaults::routerPassword(
                   QStringLiteral("Old"), [done](const CredentialResult&) { done(); }, context);
           });
    // "New" has no password in its record, so the request goes on to the store. That one cannot be
    // reached, but its failure is an answer too.
    QTest::newRow("password from the credential store")
        << Operation([](std::function<void()> done, const QObject* context) {
               ZUNODefaults::routerPassword(
                   QStringLiteral("New"), [done](const CredentialResult&) { done(); }, context);
           });
    QTest::newRow("migration") << Operation([](std::function<void()> done, const QObject* context) {
        ZUNODefaults::migrateLegacyPasswords(
            [done](const ZUNODefaults::MigrationResult&) { done(); }, context);
    });
}

// Each path back (at once for a password kept in the record, after the
// credential store's job otherwise) comes back on the thread that asked, and
// not once the context given has gone.
void TestZunoDefaults::completionsComeBackToTheCaller() {
    QFETCH(Operation, operation);
    QVariantList list = records(QStringLiteral("Old:3:y New:3:y"));
    QVariantMap legacy = list.at(0).toMap();
    legacy.insert(QString::fromLatin1(ZUNODefaults::kSaveRouterPasswordKey),
                  QStringLiteral("old-secret"));
    list[0] = legacy;
    QVERIFY(
        ZUNODefaults::setAndSyncObject(list, QString::fromLatin1(ZUNODefaults::kAddNewRouterKey)));

    // Asked on a worker thread with its own event loop: answered there, later.
    // The anchor goes after the thread has ended, also when a check fails.
    auto anchorObject = std::make_unique<QObject>();
    QObject* anchor = anchorObject.get();
    // The destructor ends the thread on every way out, also when a check returns early; destroying
    // a QThread that is still running would abort the program. Being declared after anchorObject,
    // it is destroyed before it.
    struct Worker : QThread {
        ~Worker() override {
            quit();
            wait();
        }
    } worker;
    worker.start();
    anchor->moveToThread(&worker);
    auto answeredOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    // Starts as true, so the later check can pass only if the worker really went past the call and
    // stored false.
    auto duringTheCall = std::make_shared<std::atomic<bool>>(true);
    QMetaObject::invokeMethod(anchor, [operation, anchor, answeredOn, duringTheCall] {
        operation([answeredOn] { answeredOn->store(QThread::currentThread()); }, anchor);
        // Runs on the worker right after the call. An answer that comes through the worker's event
        // loop cannot be delivered before this function returns, so a set value here means that it
        // came from inside the call.
        duringTheCall->store(answeredOn->load() != nullptr);
    });
    QTRY_VERIFY_WITH_TIMEOUT(answeredOn->load() != nullptr, 30000);
    QCOMPARE(answeredOn->load(), &worker);
    QVERIFY(!duringTheCall->load());

    // Asked with a context that goes before the answer: dropped. Answers to
    // one thread come back in the order asked, so once a second answer is in,
    // the first has been delivered or dropped.
    auto dropped = std::make_shared<bool>(true);
    auto* context = new QObject;
    operation([dropped] { *dropped = false; }, context);
    // Deleted before the event loop runs again, so the answer is still pending when its context
    // goes.
    delete context;
    auto second = std::make_shared<bool>(false);
    // Without a context nothing can drop this answer, which makes it a reliable mark that the
    // first one is settled.
    operation([second] { *second = true; }, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(*second, 30000);
    QVERIFY(*dropped);
}

// Runs without a GUI application and so without a display. The class is defined in this .cpp file,
// which is why its .moc file is included below.
QTEST_GUILESS_MAIN(TestZunoDefaults)
#include "tst_zunodefaults.moc"
