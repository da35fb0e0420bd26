// The virtual card: captures, the event flag and list, thumbnails, full
// files with real EXIF, RAW files per brand, deletion, determinism.
#include "BoxFixture.h"

#include <QImage>
#include <QTest>
#include <exiv2/exiv2.hpp>

namespace {

// The tags the tests compare, as plain values. The flag read tells a parsed file from one that
// Exiv2 could not handle, whose other fields may still hold their defaults.
struct Exif {
    QString make;
    QString model;
    QString dateTime;
    double exposure = 0;
    double fNumber = 0;
    long iso = 0;
    double bias = 0;
    long flash = -1;
    double focalLength = 0;
    bool read = false;
};

// Parses the file straight from memory. A tag that is absent does not fail the call: text fields
// become empty and numbers -1, values that no test expects, so a missing tag shows up in the
// comparison.
Exif readExif(const QByteArray& bytes) {
    Exif exif;
    try {
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        // Must come before exifData is used, since opening an image does not load its metadata.
        image->readMetadata();
        const Exiv2::ExifData& data = image->exifData();
        const auto text = [&](const char* key) {
            const auto it = data.findKey(Exiv2::ExifKey(key));
            return it == data.end() ? QString() : QString::fromStdString(it->toString());
        };
        const auto number = [&](const char* key) {
            const auto it = data.findKey(Exiv2::ExifKey(key));
            return it == data.end() ? -1.0 : double(it->toFloat());
        };
        exif.make = text("Exif.Image.Make");
        exif.model = text("Exif.Image.Model");
        exif.dateTime = text("Exif.Image.DateTime");
        exif.exposure = number("Exif.Photo.ExposureTime");
        exif.fNumber = number("Exif.Photo.FNumber");
        exif.iso = long(number("Exif.Photo.ISOSpeedRatings"));
        exif.bias = number("Exif.Photo.ExposureBiasValue");
        exif.flash = long(number("Exif.Photo.Flash"));
        exif.focalLength = number("Exif.Photo.FocalLength");
        // Set last, so an exception from any step above leaves it false. Callers check it before
        // they trust the fields.
        exif.read = true;
    } catch (const Exiv2::AnyError&) {
    }
    return exif;
}

// "1,<entry>" lines of the event list, without the leading field.
QStringList eventEntries(const RawReply& reply) {
    QStringList entries;
    for (const QString& line : reply.text().split(u'\n', Qt::SkipEmptyParts))
        entries << line.section(u',', 1);
    return entries;
}

} // namespace

// Takes pictures on the simulated camera and follows them over the card. A release request (1036,
// 1006, 1034 or 1032) starts a capture, the clock is moved on by hand until the file is written,
// and 1027 then hands out the new entries once. Such an entry is the handle for the thumbnail
// (1012), the full file (1013) and deletion (1014), while 1038 lists the card. Asking before the
// clock has moved finds nothing new, so the order of release, advance and fetch matters in nearly
// all tests.
class TestCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void captureRaisesEventAndListsFile_data();
    void captureRaisesEventAndListsFile();
    void pictureCarriesTheSettings_data();
    void pictureCarriesTheSettings();
    void rawFilesPerBrand_data();
    void rawFilesPerBrand();
    void continuousShootsUpToBurstCount();
    void bulbRecordsTheHeldTime();
    void bulbStopWithoutStartIsAnError();
    void deleteRemovesTheFile();
    void unknownEntriesAreErrors_data();
    void unknownEntriesAreErrors();
    void deterministicForSeedAndClock();

private:
    void setProperty(const QByteArray& assignment);
    // Waits 1000 ms of simulated time unless told otherwise.
    QString captureOne(int settleMs = 1000);

    BoxFixture m_fixture;
};

void TestCard::initTestCase() {
    QVERIFY(m_fixture.start());
}

void TestCard::init() {
    m_fixture.reset();
    // From here on time moves only through advance, so a wait costs no real time and the state at
    // a given millisecond is the same in each run.
    m_fixture.box()->clock().setManual(true);
}

// Qt Test runs this after a failed test too, so the manual clock never outlasts the test that
// asked for it.
void TestCard::cleanup() {
    m_fixture.box()->clock().setManual(false);
}

// Turns a readable assignment into what the camera expects. For iso=400 it finds the entry whose
// text is 400 and sends that entry's index. A ranged property such as burstnumber has no choices,
// so nothing matches and the assignment goes out unchanged.
void TestCard::setProperty(const QByteArray& assignment) {
    // Choice values are set by their index (a value such as "400" would read
    // as an index); ranged values are numbers already.
    const QByteArray name = assignment.left(assignment.indexOf('='));
    const QString value = QString::fromLatin1(assignment.mid(name.size() + 1));
    QByteArray content = assignment;
    for (const QString& choice : m_fixture.ask("1003", name).values(u"Choice"_qs)) {
        // Compares everything after the first blank, so a value with blanks such as "RAW + Large
        // Fine JPEG" is matched whole.
        if (choice.section(u' ', 1) == value)
            content = name + '=' + choice.section(u' ', 0, 0).toLatin1();
    }
    const RawReply reply = m_fixture.ask("1004", content);
    // A failure here leaves only this helper. The test is marked as failed but its remaining lines
    // still run.
    QVERIFY2(reply.code() == u"2001"_qs, qPrintable(reply.text()));
}

// Takes one picture and returns its entry, or an empty string if the release was refused or
// nothing was reported in time. It uses up the event list on the way, so a caller cannot fetch the
// same entry from 1027 again.
QString TestCard::captureOne(int settleMs) {
    const RawReply shot = m_fixture.ask("1036", "0");
    if (shot.code() != u"2001"_qs)
        return {};
    m_fixture.box()->clock().advance(settleMs);
    return eventEntries(m_fixture.ask("1027")).value(0);
}

// The file number is 0004 because a fresh card already holds three pictures. Canon entries start
// with a numeric key before the path, Nikon entries are the path alone.
void TestCard::captureRaisesEventAndListsFile_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QByteArray>("release");
    QTest::addColumn<QString>("entryPattern");

    QTest::newRow("canon trigger")
        << "canon" << QByteArray("1036") << "^\\d+,/DCIM/100CANON/IMG_0004\\.JPG$";
    QTest::newRow("canon take photo")
        << "canon" << QByteArray("1006") << "^\\d+,/DCIM/100CANON/IMG_0004\\.JPG$";
    QTest::newRow("nikon trigger")
        << "nikon" << QByteArray("1036") << "^/DCIM/100NIKON/DSC_0004\\.JPG$";
}

void TestCard::captureRaisesEventAndListsFile() {
    QFETCH(QString, personality);
    QFETCH(QByteArray, release);
    QFETCH(QString, entryPattern);

    m_fixture.box()->setPersonality(personality);
    const QStringList before = m_fixture.ask("1038").text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(before.size(), 3); // a fresh card holds a few older pictures

    const RawReply shot = m_fixture.ask(release, "1");
    QCOMPARE(shot.code(), u"2001"_qs);
    // Only the trigger request 1036 answers with an empty text; 1006 has to return some.
    QCOMPARE(shot.text().isEmpty(), release == "1036");
    QCOMPARE(shot.event(), u"0"_qs); // not written yet
    QCOMPARE(m_fixture.ask("1027").text(), QString());

    m_fixture.box()->clock().advance(1000);
    // The event flag travels with the reply to another request, here the card listing, so a client
    // can learn of a new file without fetching the event list. Reading the flag this way does not
    // clear it; fetching with 1027 does.
    QCOMPARE(m_fixture.ask("1038").event(), u"1"_qs);
    const RawReply events = m_fixture.ask("1027");
    const QStringList entries = eventEntries(events);
    QCOMPARE(entries.size(), 1);
    QVERIFY(events.text().startsWith(u"1,"_qs));
    QVERIFY2(QRegularExpression(entryPattern).match(entries[0]).hasMatch(), qPrintable(entries[0]));
    // Reported once; the flag is down again.
    QCOMPARE(m_fixture.ask("1027").text(), QString());
    QCOMPARE(m_fixture.ask("1038").event(), u"0"_qs);

    const QStringList after = m_fixture.ask("1038").text().split(u'\n', Qt::SkipEmptyParts);
    // The new entry must be appended to the old ones in exactly the spelling the event list used,
    // since both serve as handles for the same file.
    QCOMPARE(after, before + entries);

    const RawReply thumb = m_fixture.ask("1012", entries[0].toLatin1());
    const QImage small = QImage::fromData(thumb.body(), "JPEG");
    QVERIFY(!small.isNull());
    QVERIFY(small.width() <= 320);
}

void TestCard::pictureCarriesTheSettings_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QList<QByteArray>>("settings");
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("model");
    QTest::addColumn<double>("exposure");
    QTest::addColumn<double>("fNumber");
    QTest::addColumn<int>("iso");
    QTest::addColumn<double>("bias");

    QTest::newRow("canon") << "canon"
                           << QList<QByteArray>{"shutterspeed=1/250", "aperture=8", "iso=400",
                                                "exposurecompensation=+0.7"}
                           << "Canon Inc."
                           << "Canon EOS 80D" << 1.0 / 250 << 8.0 << 400 << 0.7;
    // Canon writes half a second as 0"5, so the spelling has to be converted to 0.5 for the EXIF
    // data. The row sets no exposure compensation and therefore expects a bias of 0.
    QTest::newRow("canon half second")
        << "canon" << QList<QByteArray>{"shutterspeed=0\"5", "aperture=5.6", "iso=100"}
        << "Canon Inc."
        << "Canon EOS 80D" << 0.5 << 5.6 << 100 << 0.0;
    QTest::newRow("nikon") << "nikon"
                           << QList<QByteArray>{"shutterspeed=1/60s", "f-number=f/11", "iso=1600",
                                                "exposurecompensation=-0.3333"}
                           << "Nikon Corporation"
                           << "Nikon D750" << 1.0 / 60 << 11.0 << 1600 << -0.33;
}

void TestCard::pictureCarriesTheSettings() {
    QFETCH(QString, personality);
    QFETCH(QList<QByteArray>, settings);
    QFETCH(QString, make);
    QFETCH(QString, model);
    QFETCH(double, exposure);
    QFETCH(double, fNumber);
    QFETCH(int, iso);
    QFETCH(double, bias);

    m_fixture.box()->setPersonality(personality);
    for (const QByteArray& setting : settings)
        setProperty(setting);
    // Two seconds instead of the usual one leave room for the half-second exposure in the table.
    const QString entry = captureOne(2000);
    QVERIFY(!entry.isEmpty());

    const RawReply full = m_fixture.ask("1013", entry.toLatin1());
    QCOMPARE(full.code(), u"2001"_qs);
    const QImage picture = QImage::fromData(full.body(), "JPEG");
    QVERIFY(!picture.isNull());
    // At least a million pixels, which rules out that the full file request returned the
    // thumbnail, at most 320 pixels wide.
    QVERIFY(picture.width() * picture.height() >= 1000000);

    const Exif exif = readExif(full.body());
    QVERIFY(exif.read);
    QCOMPARE(exif.make, make);
    QCOMPARE(exif.model, model);
    QVERIFY(qAbs(exif.exposure - exposure) < 1e-6);
    QVERIFY(qAbs(exif.fNumber - fNumber) < 1e-6);
    QCOMPARE(exif.iso, long(iso));
    // The bias gets a wider tolerance than the other numbers because it is stored rounded: Nikon's
    // -0.3333 against the expected -0.33 is 0.0033 off and passes, while a neighbouring third of a
    // stop would not.
    QVERIFY2(qAbs(exif.bias - bias) < 0.011, qPrintable(QString::number(exif.bias)));
    // A missing flash tag would read as -1, so this also proves that the tag is there.
    QCOMPARE(exif.flash, 16L);
    QVERIFY(exif.focalLength > 0);
    // The prefix stops before the last digit of the seconds, so the picture may be dated up to
    // nine seconds after the full minute.
    QVERIFY(exif.dateTime.startsWith(u"2026:01:01 00:00:0"_qs));
}

// The order of the extensions counts: with both formats chosen, one release yields two entries,
// the JPEG first and the RAW file second.
void TestCard::rawFilesPerBrand_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QByteArray>("quality");
    QTest::addColumn<QStringList>("extensions");

    QTest::newRow("canon raw + jpeg")
        << "canon" << QByteArray("imageformat=RAW + Large Fine JPEG") << QStringList{"JPG", "CR2"};
    QTest::newRow("canon raw") << "canon" << QByteArray("imageformat=RAW") << QStringList{"CR2"};
    QTest::newRow("nikon nef + fine")
        << "nikon" << QByteArray("imagequality=NEF+Fine") << QStringList{"JPG", "NEF"};
    QTest::newRow("nikon jpeg") << "nikon" << QByteArray("imagequality=JPEG Fine")
                                << QStringList{"JPG"};
}

void TestCard::rawFilesPerBrand() {
    QFETCH(QString, personality);
    QFETCH(QByteArray, quality);
    QFETCH(QStringList, extensions);

    m_fixture.box()->setPersonality(personality);
    setProperty(quality);
    QCOMPARE(m_fixture.ask("1036", "0").code(), u"2001"_qs);
    m_fixture.box()->clock().advance(1000);
    const QStringList entries = eventEntries(m_fixture.ask("1027"));
    // Checked before the loop, which uses the same position in both lists and would otherwise read
    // past the end of the shorter one.
    QCOMPARE(entries.size(), extensions.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].section(u'.', -1), extensions[i]);
        const RawReply file = m_fixture.ask("1013", entries[i].toLatin1());
        const Exif exif = readExif(file.body());
        QVERIFY(exif.read);
        QCOMPARE(exif.model, personality == u"canon"_qs ? u"Canon EOS 80D"_qs : u"Nikon D750"_qs);
        if (extensions[i] != u"JPG"_qs) {
            QVERIFY(file.body().startsWith("II*\0") || file.body().startsWith("MM\0*"));
            // A RAW entry must also yield a thumbnail that decodes as JPEG, not a piece of the RAW
            // data.
            QVERIFY(!QImage::fromData(m_fixture.ask("1012", entries[i].toLatin1()).body(), "JPEG")
                         .isNull());
        }
    }
}

// Frames come 200 ms apart while the release is held, up to the burst number. In the first part
// more than 5 seconds pass, time enough for over twenty frames, so the limit of 3 is what ends the
// burst.
void TestCard::continuousShootsUpToBurstCount() {
    setProperty("burstnumber=3");
    QCOMPARE(m_fixture.ask("1034").code(), u"2001"_qs);
    m_fixture.box()->clock().advance(150);
    // Repeating the request during a burst must not start another one, or the count below could
    // exceed 3.
    QCOMPARE(m_fixture.ask("1034").code(), u"2001"_qs); // still the same burst
    m_fixture.box()->clock().advance(5000);
    QCOMPARE(m_fixture.ask("1035").code(), u"2001"_qs);
    m_fixture.box()->clock().advance(1000);
    QCOMPARE(eventEntries(m_fixture.ask("1027")).size(), 3);

    // Released early: the frames shot so far.
    setProperty("burstnumber=50");
    // The earlier fetch emptied the event list, so the count at the end covers this burst alone.
    // The fourth frame would be due at 600 ms, after the release at 450 ms, which is why 3 appear
    // and not 50.
    m_fixture.ask("1034");
    m_fixture.box()->clock().advance(450); // frames at 0, 200 and 400 ms
    m_fixture.ask("1035");
    m_fixture.box()->clock().advance(1000);
    QCOMPARE(eventEntries(m_fixture.ask("1027")).size(), 3);
}

// The exposure time comes from the clock between the start (1032) and the stop (1033): 4500 ms
// held must be recorded as 4.5 seconds. While the shutter is open no file is reported.
void TestCard::bulbRecordsTheHeldTime() {
    QCOMPARE(m_fixture.ask("1032").code(), u"2001"_qs);
    m_fixture.box()->clock().advance(4500);
    QCOMPARE(eventEntries(m_fixture.ask("1027")).size(), 0);
    QCOMPARE(m_fixture.ask("1033").code(), u"2001"_qs);
    // This second passes after the stop and must not count as exposure; it only lets the file be
    // written.
    m_fixture.box()->clock().advance(1000);
    const QStringList entries = eventEntries(m_fixture.ask("1027"));
    QCOMPARE(entries.size(), 1);
    const Exif exif = readExif(m_fixture.ask("1013", entries[0].toLatin1()).body());
    QVERIFY(qAbs(exif.exposure - 4.5) < 1e-6);
}

void TestCard::bulbStopWithoutStartIsAnError() {
    const RawReply reply = m_fixture.ask("1033");
    QCOMPARE(reply.code(), u"2002"_qs);
    QVERIFY(!reply.text().isEmpty());
}

// Deletion takes the complete entry as reported, key included. Afterwards the file is gone from
// the listing, and both reading it and deleting it again answer 2002.
void TestCard::deleteRemovesTheFile() {
    const QString entry = captureOne();
    QVERIFY(!entry.isEmpty());
    QCOMPARE(m_fixture.ask("1014", entry.toLatin1()).code(), u"2001"_qs);
    QVERIFY(!m_fixture.ask("1038").text().contains(entry));
    QCOMPARE(m_fixture.ask("1013", entry.toLatin1()).code(), u"2002"_qs);
    QCOMPARE(m_fixture.ask("1014", entry.toLatin1()).code(), u"2002"_qs);
    // A deleted file is not reported by a later event fetch either.
    QCOMPARE(m_fixture.ask("1027").text(), QString());
}

// Contents that name no file on the card: an empty one, a path that climbs out of the picture
// folder and a well-formed entry that was never listed. All must give an error code, not an empty
// success.
void TestCard::unknownEntriesAreErrors_data() {
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("thumbnail of nothing") << QByteArray("1012") << QByteArray();
    QTest::newRow("climbing path") << QByteArray("1013") << QByteArray("/DCIM/../etc/passwd");
    QTest::newRow("delete unknown") << QByteArray("1014") << QByteArray("1,/DCIM/X.JPG");
}

void TestCard::unknownEntriesAreErrors() {
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, content);
    QCOMPARE(m_fixture.ask(code, content).code(), u"2002"_qs);
}

// Same seed and same steps must give the same entry and the same file, byte for byte. Setting the
// personality again provides the fresh card that makes the two runs comparable; a second capture
// on the old card would get the next file number.
void TestCard::deterministicForSeedAndClock() {
    const auto shoot = [this] {
        m_fixture.box()->setPersonality(u"canon"_qs);
        const QString entry = captureOne();
        return std::make_pair(entry, m_fixture.ask("1013", entry.toLatin1()).body());
    };
    const auto first = shoot();
    m_fixture.box()->clock().advance(12345); // a fresh card dates from its own start
    const auto second = shoot();
    QCOMPARE(second.first, first.first);
    QVERIFY(!first.second.isEmpty());
    // Compared with QVERIFY because the operands are whole picture files, whose bytes would be of
    // no use in a failure message.
    QVERIFY(first.second == second.second);

    m_fixture.box()->setSeed(4711);
    const QString entry = captureOne();
    QVERIFY(entry != first.first); // another entry key
    QVERIFY(m_fixture.ask("1013", entry.toLatin1()).body() != first.second);
    m_fixture.box()->setSeed(11000);
}

// No GUI application is needed even though pictures are decoded, since QImage works without one.
QTEST_GUILESS_MAIN(TestCard)
#include "tst_card.moc"
