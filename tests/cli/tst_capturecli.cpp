// zuno-cli capture without a target folder takes the new picture in as the
// window does: through the capture intake, with the intake settings read
// from the CLI's preferences. Run as a process against a simulated box in
// this process, in a throwaway home per case.
#include "CliProcess.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"
#include "storage/ZUNODataManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSettings>
#include <QTest>

namespace {

const QString kDevice = u"Pictures/.ZunoRemote/Canon EOS 80D/"_qs;
const QString kStore = u"data/ZUNO/ZUNO Remote/ZUNOCoreData.sqlite"_qs;

// Anything that is not an array, including a missing key, gives an empty list. A check against an
// empty list therefore accepts an absent key too.
QStringList strings(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& v : value.toArray())
        list << v.toString();
    return list;
}

} // namespace

// Writes the preference file first, then runs "capture" without options, so the stored settings
// alone decide what is fetched, recorded and saved. The JSON result, the capture cache, the
// catalogue and the box's request log are then checked against each other.
class TestCaptureCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void intakeFollowsTheSettings_data();
    void intakeFollowsTheSettings();
    void rawFilterFollowsTheSetting_data();
    void rawFilterFollowsTheSetting();

private:
    QString home(const QString& name) const { return m_cli->homePath(name); }
    // The CLI's own preferences (its store beside the application's).
    void setPreference(const char* key, bool value) const {
        // The destructor of QSettings writes pending changes, so the file is complete when this
        // function returns. It has to be called before the CLI is started.
        QSettings settings(home(u"config/ZUNO/ZUNO Remote CLI.conf"_qs), QSettings::IniFormat);
        settings.setValue(QString::fromLatin1(key),
                          value ? 1 : 0); // as the application stores flags
    }
    // Matches code and comma together, so a longer code with the same first digits is not counted.
    int requestsWith(const QByteArray& code) const {
        int count = 0;
        for (const auto& request : box()->requestLog())
            count += request.header.startsWith(code + ",");
        return count;
    }
    // True only for exactly one matching row; a failed query or a duplicate counts as not
    // recorded.
    bool captureRecorded(const QString& entry) const {
        ZUNODataManager catalogue(home(kStore));
        const auto records =
            catalogue.selectFrom(u"Capture"_qs, ZUNODataManager::Predicate{u"captureID"_qs, entry});
        return records && records->size() == 1;
    }
    BoxSimulator* box() const { return m_host.simulator(); }

    std::unique_ptr<CliProcess> m_cli;
    BoxSimulatorHost m_host;
    quint16 m_port = 0;
};

void TestCaptureCli::initTestCase() {
    m_port = m_host.start();
    QVERIFY(m_port != 0);
}

// A new CliProcess per case also means a new preference file, so a setting from one row cannot
// reach the next.
void TestCaptureCli::init() {
    QVERIFY(box()->resetTo(u"canon"_qs));
    m_cli = std::make_unique<CliProcess>();
}

// "fault" and "once" are handed to addFault(). A fault used once costs one extra fetch (2 in all);
// a lasting one ends after 3 attempts with exit code 1 and no record.
void TestCaptureCli::intakeFollowsTheSettings_data() {
    QTest::addColumn<bool>("thumbnails");
    QTest::addColumn<bool>("download");
    QTest::addColumn<QString>("fault"); // on the thumbnail fetch
    QTest::addColumn<bool>("once");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("thumbnailFetches");
    QTest::addColumn<bool>("recorded");

    QTest::newRow("thumbnail, no download")
        << true << false << QString() << false << 0 << 1 << true;
    QTest::newRow("thumbnail and download") << true << true << QString() << false << 0 << 1 << true;
    // Download is on in this row, yet nothing is fetched, because automatic download takes effect
    // only together with thumbnails. That is still a success.
    QTest::newRow("no thumbnails: nothing fetched")
        << false << true << QString() << false << 0 << 0 << false;
    QTest::newRow("one failed fetch, then the thumbnail")
        << true << false << u"1012=error:busy"_qs << true << 0 << 2 << true;
    QTest::newRow("three failed fetches record nothing")
        << true << false << u"1012=error:busy"_qs << false << 1 << 3 << false;
    // The exit code reports the missing thumbnail although the full picture arrives, so exit code
    // 1 does not mean that nothing was saved.
    QTest::newRow("a failed thumbnail still downloads")
        << true << true << u"1012=error:busy"_qs << false << 1 << 3 << false;
}

void TestCaptureCli::intakeFollowsTheSettings() {
    QFETCH(bool, thumbnails);
    QFETCH(bool, download);
    QFETCH(QString, fault);
    QFETCH(bool, once);
    QFETCH(int, exitCode);
    QFETCH(int, thumbnailFetches);
    QFETCH(bool, recorded);

    setPreference("ZUNOAutoThumbnailsKey", thumbnails);
    setPreference("ZUNOAutoDownloadKey", download);
    // The fault has to be in place before the capture starts, as the thumbnail is fetched within
    // that same run.
    if (!fault.isEmpty())
        QVERIFY(box()->addFault(fault, once));

    const CliProcess::Run result = m_cli->runJsonAgainst(m_port, {u"capture"_qs});
    QVERIFY2(result.exitCode == exitCode, result.err.constData());
    // The shutter is released once, however often the thumbnail fetch is repeated.
    QCOMPARE(requestsWith("1036"), 1);
    QCOMPARE(requestsWith("1012"), thumbnailFetches);
    // The new picture is the last one in the listing. Its entry holds the key from which the cache
    // name and the catalogue lookup below are built.
    const QString entry = m_cli->runJsonAgainst(m_port, {u"ls"_qs})
                              .json()
                              .value(u"files"_qs)
                              .toArray()
                              .last()
                              .toString();
    QVERIFY(entry.endsWith(u"/IMG_0004.JPG"_qs));

    const QJsonObject json = result.json();
    // Only a successful run prints the lists. A failed one prints an error object whose
    // description has to contain the entry concerned.
    if (exitCode == 0) {
        QCOMPARE(json.value(u"captured"_qs).toBool(), true);
        QCOMPARE(strings(json.value(u"taken"_qs)), QStringList{entry});
        // "taken" names the picture even with thumbnails off, while "thumbnails" names it only if
        // one was fetched.
        QCOMPARE(strings(json.value(u"thumbnails"_qs)),
                 recorded ? QStringList{entry} : QStringList());
    } else {
        QVERIFY(
            json.value(u"error"_qs).toObject().value(u"description"_qs).toString().contains(entry));
    }

    const QString photoName = entry.section(u',', 0, 0) + u",IMG_0004.JPG"_qs;
    const QString cached = home(kDevice + u".CaptureCache/"_qs + photoName);
    // Record and cached thumbnail go together: both exist or neither does.
    QCOMPARE(captureRecorded(entry), recorded);
    QCOMPARE(QFile::exists(cached), recorded);
    if (recorded)
        QCOMPARE(QImage(cached, "JPEG").size(), QSize(160, 120));

    // Full files only with automatic download (which needs thumbnails on),
    // also for a file whose thumbnail could not be fetched.
    const bool downloads = download && thumbnails;
    const QString picture = home(u"Pictures/IMG_0004.JPG"_qs);
    // "saved" is read only on success, but the file itself is checked for every row, which covers
    // the row that downloads and still exits with 1.
    if (exitCode == 0)
        QCOMPARE(strings(json.value(u"saved"_qs)),
                 downloads ? QStringList{picture} : QStringList());
    QCOMPARE(QFile::exists(picture), downloads);
    QCOMPARE(requestsWith("1013"), downloads ? 1 : 0);
    if (downloads)
        QCOMPARE(QImage(picture, "JPEG").width(), 1536);
}

// The extensions expected from one release that writes a CR2 and a JPG: with the filter on, the
// CR2 moves from "taken" to "skipped".
void TestCaptureCli::rawFilterFollowsTheSetting_data() {
    QTest::addColumn<bool>("ignoreRaw");
    QTest::addColumn<QStringList>("taken"); // extensions, sorted
    QTest::addColumn<QStringList>("skipped");

    QTest::newRow("RAW thumbnails ignored")
        << true << QStringList{u"JPG"_qs} << QStringList{u"CR2"_qs};
    QTest::newRow("RAW thumbnails wanted")
        << false << QStringList{u"CR2"_qs, u"JPG"_qs} << QStringList();
}

void TestCaptureCli::rawFilterFollowsTheSetting() {
    QFETCH(bool, ignoreRaw);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, skipped);

    setPreference("ZUNOIgnoreRawThumbnailKey", ignoreRaw);
    // "RAW + Large Fine JPEG": one release writes both files.
    const CliProcess::Run set = m_cli->runJsonAgainst(m_port, {u"set"_qs, u"5010"_qs, u"6"_qs});
    QVERIFY2(set.exitCode == 0, set.err.constData());
    // Drops the requests of the "set" run, so the counts below belong to the capture alone.
    box()->clearRequestLog();

    const CliProcess::Run result = m_cli->runJsonAgainst(m_port, {u"capture"_qs});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // Reduces entries to what follows the last dot and sorts them, so the order in which the
    // camera wrote the two files does not matter.
    const auto extensions = [](const QStringList& entries) {
        QStringList found;
        for (const QString& entry : entries)
            found << entry.section(u'.', -1);
        found.sort();
        return found;
    };
    const QJsonObject json = result.json();
    QCOMPARE(extensions(strings(json.value(u"taken"_qs))), taken);
    QCOMPARE(extensions(strings(json.value(u"skipped"_qs))), skipped);
    QCOMPARE(extensions(strings(json.value(u"thumbnails"_qs))),
             extensions(strings(json.value(u"taken"_qs))));
    // One thumbnail request per taken file, none for a skipped one: with the filter on that is 1,
    // with it off 2.
    QCOMPARE(requestsWith("1012"), taken.size());
    for (const QString& entry : strings(json.value(u"taken"_qs)))
        QVERIFY(captureRecorded(entry));
    // A skipped file is reported to the user but leaves no row in the catalogue.
    for (const QString& entry : strings(json.value(u"skipped"_qs)))
        QVERIFY(!captureRecorded(entry));
}

// Runs without a GUI application, which QImage does not need for decoding.
QTEST_GUILESS_MAIN(TestCaptureCli)
#include "tst_capturecli.moc"
