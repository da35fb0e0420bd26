/*
 * Checks how shooting data travels from a picture file to the text shown to the user. Many tests
 * write a small picture into a temporary folder, put chosen tags into it and read it back as
 * property lists, as the short summary or as the values of the page; others hand values straight
 * to the formatters. The decoding tests go through the reader that gives picture and properties
 * together, and look at size, orientation and colour. The last test feeds damaged data. No test
 * reads a file made by another, so their order does not matter.
 */
#include "ExifFixture.h"
#include "library/ExifPageValues.h"
#include "library/ExifReader.h"
#include "library/ExifSummary.h"
#include "library/PictureReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace ExifFixture;

QStringList keysOf(const PropertyList& list) {
    QStringList keys;
    for (const auto& entry : list.entries())
        keys << entry.first;
    return keys;
}

} // namespace

class ExifTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Goes up with each file written, so names never repeat within the folder: f1.JPG, f2.CR2 and
    // so on.
    int m_files = 0;

    // Gives an empty string if the file cannot be opened or is written only in part. The QFile
    // closes as the function returns, so the caller finds the complete bytes on disk.
    QString writeFile(const QByteArray& bytes, const QString& suffix) {
        const QString path = m_dir.filePath(QStringLiteral("f%1.%2").arg(++m_files).arg(suffix));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // The tags are added to the file after it has been written. If either step fails the path is
    // empty, so a test either checks for that or sees it as a missing page.
    QString picture(const Tags& tags, const QByteArray& base = jpegBytes(),
                    const QString& suffix = QStringLiteral("JPG")) {
        const QString path = writeFile(base, suffix);
        return addTags(path, tags) ? path : QString();
    }

    // The exposure values only, without the TIFF entries.
    static QString summaryWith(const Tags& photoTags) {
        PropertyList exif;
        for (const auto& [key, value] : photoTags)
            exif.append(QString::fromLatin1(key), value);
        return ExifSummary::summaryOf(exif);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readsJpegInFileOrder() {
        const QString path = picture(canonTags());
        QVERIFY(!path.isEmpty());
        const ImageProperties properties = ExifReader::readFile(path);
        QVERIFY(properties.tiff && properties.exif);
        QCOMPARE(keysOf(*properties.tiff),
                 (QStringList{"Make", "Model", "Orientation", "DateTime"}));
        QCOMPARE(properties.tiff->value("Model")->toString(),
                 QStringLiteral("Canon EOS 5D Mark IV"));
        QCOMPARE(properties.exif->value("FNumber")->toDouble(), 2.8);
        QCOMPARE(properties.exif->value("ISOSpeedRatings")->toList(), QVariantList{qint64(100)});
        // ExifTag points from the TIFF directory to the EXIF one. It belongs to the layout of the
        // file and not to the shooting data, so it must not be listed.
        QVERIFY(!properties.exif->value("ExifTag"));
    }

    void summaryOfAPicture() {
        const QString path = picture(canonTags());
        QCOMPARE(
            ExifSummary::baseExifStringWithPhotoPath(path),
            QStringLiteral("      INFO.      \n  1/250.0s  \n  f/2.8  \n  ISO100  \n  EV-0.3  "));
    }

    void pageOfAPicture() {
        const auto page = ExifPageValues::fromFile(picture(canonTags()));
        QVERIFY(page);
        // This is the model text without EOS; the spaces that stood around the word both remain,
        // hence the two in a row.
        QCOMPARE(page->device, QStringLiteral("Canon  5D Mark IV"));
        QCOMPARE(page->date, QStringLiteral("March 5, 2019"));
        QCOMPARE(page->aperture, QStringLiteral("f/2.8"));
        QCOMPARE(page->exposureTime, QStringLiteral("1/250.0 s"));
        QCOMPARE(page->exposureComp, QStringLiteral("-0.3"));
        QCOMPARE(page->flash, QStringLiteral("16"));
        QCOMPARE(page->focalLength, QStringLiteral("50 mm"));
        QCOMPARE(page->iso, QStringLiteral("100"));
        // The text lists the TIFF entries in file order, one to a line, with a newline after the
        // last one too. DateTime is written as a date here, like the page's own date.
        QCOMPARE(page->exifText, QStringLiteral("・Make - Canon\n・Model - Canon EOS 5D Mark IV\n"
                                                "・Orientation - 1\n・DateTime - March 5, 2019\n"));
    }

    void pageFallbacks() {
        // No FNumber: the aperture value; no compensation: the exposure mode;
        // no ISO: "N/A"; labels without a source stay as they were.
        const auto page = ExifPageValues::fromFile(picture({{"Exif.Image.Model", "D850"},
                                                            {"Exif.Photo.ApertureValue", "4/1"},
                                                            {"Exif.Photo.ExposureMode", "2"}}));
        QVERIFY(page);
        QCOMPARE(page->device, QStringLiteral("D850"));
        QCOMPARE(page->aperture, QStringLiteral("f/4"));
        QCOMPARE(page->exposureComp, QStringLiteral("2"));
        QCOMPARE(page->iso, QStringLiteral("N/A"));
        // Two kinds of absence: exposure time and date become an empty text, while flash and focal
        // length have no value at all. Code that shows the page has to handle both.
        QCOMPARE(page->exposureTime, QString(""));
        QCOMPARE(page->date, QString(""));
        QVERIFY(!page->flash && !page->focalLength);
    }

    void pageDate_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("date");

        QTest::newRow("straight from the camera") << "2019:03:05 14:22:10"
                                                  << "2019:03:05 14:22:10"
                                                  << "March 5, 2019";
        // This row decides which date wins when both are there and differ: DateTimeOriginal over
        // DateTime, 2004 over 2008.
        QTest::newRow("edited later") << "2008:01:02 10:00:00"
                                      << "2004:07:09 12:00:00"
                                      << "July 9, 2004";
        QTest::newRow("only when written") << "2019:03:05 14:22:10"
                                           << ""
                                           << "March 5, 2019";
        QTest::newRow("only when taken") << ""
                                         << "2006:11:30 08:15:00"
                                         << "November 30, 2006";
    }

    void pageDate() {
        QFETCH(QString, written);
        QFETCH(QString, taken);
        QFETCH(QString, date);
        // ExposureMode gives every row some EXIF data. Without it the row with no date taken would
        // have TIFF data alone, and fromFile gives no page for that, as withoutMetadata checks.
        Tags tags{{"Exif.Image.Model", "E4600"}, {"Exif.Photo.ExposureMode", "0"}};
        if (!written.isEmpty())
            tags.append({"Exif.Image.DateTime", written});
        if (!taken.isEmpty())
            tags.append({"Exif.Photo.DateTimeOriginal", taken});
        const auto page = ExifPageValues::fromFile(picture(tags));
        QVERIFY(page);
        QCOMPARE(page->date, date);
    }

    void numbersReadBackAsStored() {
        // A rational 82/10 is 8.2, not its nearest binary neighbour.
        const auto page = ExifPageValues::fromFile(picture({{"Exif.Image.Model", "D100"},
                                                            {"Exif.Photo.FNumber", "82/10"},
                                                            {"Exif.Photo.FocalLength", "3/10"}}));
        QVERIFY(page);
        QCOMPARE(page->aperture, QStringLiteral("f/8.2"));
        QCOMPARE(page->focalLength, QStringLiteral("0.3 mm"));
        // Widened to double, 8.2f is about 8.1999998, so a float has to be written in its own
        // precision to read 8.2.
        QCOMPARE(PropertyList::text(QVariant(8.2f)), QStringLiteral("8.2"));
        QCOMPARE(PropertyList::text(QVariant(qint64(7))), QStringLiteral("7"));
    }

    void summaryRules_data() {
        QTest::addColumn<QString>("exposure");
        QTest::addColumn<QString>("bias");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("      INFO.      ");
        // The test sets FNumber to 2.8 itself, so the f/2.8 line is the same in each row. Here 2
        // seconds stay a plain number and 66/100 = 0.66 is rounded to 0.7.
        QTest::newRow("long exposure")
            << "2"
            << "66/100"
            << "400" << head + "\n  2s  \n  f/2.8  \n  ISO400  \n  EV0.7  ";
        // Below a second the time is shown as one over its reciprocal with one decimal: 1 / 0.5 =
        // 2.0. The compensation of -0.33 rounds to -0.3.
        QTest::newRow("half second")
            << "0.5"
            << "-33/100"
            << "" << head + "\n  1/2.0s  \n  f/2.8  \n  ISO N/A  \n  EV-0.3  ";
        // 0.35 in single precision rounds up to 4 tenths at the floor step.
        QTest::newRow("single precision")
            << "0.3333333333333333"
            << "0.35"
            << "100" << head + "\n  1/3.0s  \n  f/2.8  \n  ISO100  \n  EV0.4  ";
        // A missing exposure time does not remove its line: the padding of two and two spaces
        // stays. A missing compensation reads EV0.0 and a missing ISO reads N/A.
        QTest::newRow("nothing known") << ""
                                       << ""
                                       << "" << head + "\n    \n  f/2.8  \n  ISO N/A  \n  EV0.0  ";
    }

    void summaryRules() {
        QFETCH(QString, exposure);
        QFETCH(QString, bias);
        QFETCH(QString, iso);
        QFETCH(QString, expected);
        // Filled by hand, with no file in between. A column left empty keeps its key out of the
        // list altogether, which is how the rules for missing values are reached.
        PropertyList exif;
        exif.append("FNumber", 2.8);
        if (!exposure.isEmpty())
            exif.append("ExposureTime", exposure.toDouble());
        // A slash is only the table's notation: 66/100 is divided here and goes into the list as
        // the double 0.66, while 0.35 is taken as it is.
        if (!bias.isEmpty()) {
            const QStringList parts = bias.split(u'/');
            exif.append("ExposureBiasValue", parts.size() == 2
                                                 ? parts[0].toDouble() / parts[1].toDouble()
                                                 : bias.toDouble());
        }
        if (!iso.isEmpty())
            exif.append("ISOSpeedRatings", QVariantList{iso.toLongLong()});
        QCOMPARE(ExifSummary::summaryOf(exif), expected);
    }

    void formatters() {
        // The page puts a space before the s and the summary does not: 2 s against 30s. A time of
        // 2.5 stays a number, while 0.004 becomes 1/250.0, as 1 / 0.004 = 250.
        QCOMPARE(ExifPageValues::formatExposureTime(QVariant(2.0)), QStringLiteral("2 s"));
        QCOMPARE(ExifPageValues::formatExposureTime(QVariant(2.5)), QStringLiteral("2.5 s"));
        QCOMPARE(ExifPageValues::formatExposureTime(QVariant(0.5)), QStringLiteral("1/2.0 s"));
        QCOMPARE(ExifPageValues::formatExposureTime(QVariant(0.004)), QStringLiteral("1/250.0 s"));
        QCOMPARE(ExifPageValues::formatExposureTime(std::nullopt), QString());
        QCOMPARE(ExifSummary::formatExposureTime(QVariant(qint64(30))), QStringLiteral("30s"));
        QCOMPARE(ExifPageValues::formatAperture(QVariant(5.6)), QStringLiteral("f/5.6"));
        QCOMPARE(ExifSummary::formatAperture(std::nullopt), QString());
        QCOMPARE(ExifSummary::formatBiasValue(std::nullopt), QStringLiteral("EV0.0"));
        QCOMPARE(ExifSummary::formatBiasValue(QVariant(-0.33)), QStringLiteral("EV-0.3"));
        QCOMPARE(ExifSummary::formatBiasValue(QVariant(0.66)), QStringLiteral("EV0.7"));
        QCOMPARE(ExifPageValues::formatDateWithString(QVariant("2019:03:05 14:22:10")),
                 QStringLiteral("March 5, 2019"));
        // A date not written in EXIF's form with colons comes back unchanged.
        QCOMPARE(ExifPageValues::formatDateWithString(QVariant("2019-03-05")),
                 QStringLiteral("2019-03-05"));
        QCOMPARE(ExifPageValues::formatDateWithString(std::nullopt), QString());
        // nullopt adds no line, but an empty text adds one of four spaces. This is the difference
        // behind the blank line that summaryRules expects for a missing exposure time.
        QCOMPARE(ExifSummary::appendLine("a", std::nullopt), QStringLiteral("a"));
        QCOMPARE(ExifSummary::appendLine("a", QString("")), QStringLiteral("a\n    "));
        QCOMPARE(ExifSummary::appendLine("a", QString("b")), QStringLiteral("a\n  b  "));
    }

    void tiffAndRawFiles_data() {
        QTest::addColumn<bool>("rawLike");
        QTest::newRow("TIFF") << false;
        QTest::newRow("CR2-like") << true;
    }

    void tiffAndRawFiles() {
        QFETCH(bool, rawLike);
        const QString path = picture(canonTags(), tiffBytes(rawLike),
                                     rawLike ? QStringLiteral("CR2") : QStringLiteral("TIF"));
        QVERIFY(!path.isEmpty());
        const ImageProperties properties = ExifReader::readFile(path);
        QVERIFY(properties.tiff && properties.exif);
        // The image's own description in file order; layout entries are not listed.
        QCOMPARE(keysOf(*properties.tiff),
                 (QStringList{"Compression", "PhotometricInterpretation", "Make", "Model",
                              "Orientation", "DateTime"}));
        QCOMPARE(ExifPageValues::fromProperties(properties)->device,
                 QStringLiteral("Canon  5D Mark IV"));
    }

    void withoutMetadata() {
        // No data gives no value at all rather than an empty summary: here for no path, then for a
        // missing file and for a JPEG without metadata.
        QVERIFY(!ExifSummary::baseExifStringWithPhotoPath(QString()));
        QVERIFY(!ExifSummary::baseExifStringWithPhotoPath(m_dir.filePath("missing.JPG")));
        const QString plain = writeFile(jpegBytes(), "JPG");
        QVERIFY(!ExifSummary::baseExifStringWithPhotoPath(plain));
        QVERIFY(!ExifPageValues::fromFile(plain));
        // TIFF data alone is not enough for the page.
        QVERIFY(!ExifPageValues::fromFile(picture({{"Exif.Image.Model", "X"}})));
        QVERIFY(!ExifPageValues::fromFile(m_dir.path())); // a folder
    }

    // Decoded by the reader to the size shown, from a path or from bytes;
    // a quarter turn fits the box turned.
    void picturesDecodeToTheShownSize_data() {
        QTest::addColumn<bool>("fromBytes");
        QTest::addColumn<QString>("orientationTag");
        QTest::addColumn<QSize>("fitIn");
        QTest::addColumn<QSize>("shown");
        // The source is 600 x 400 and the tighter side decides: 300 / 600 = 0.5 gives 300 x 200,
        // and in the next row 150 / 600 = 0.25 gives 150 x 100.
        QTest::newRow("scaled into the box") << false << "1" << QSize(300, 300) << QSize(300, 200);
        QTest::newRow("from bytes") << true << "1" << QSize(150, 400) << QSize(150, 100);
        QTest::newRow("never enlarged") << false << "1" << QSize(2000, 2000) << QSize(600, 400);
        QTest::newRow("no box: full size") << false << "1" << QSize() << QSize(600, 400);
        QTest::newRow("quarter turn") << false << "6" << QSize(300, 300) << QSize(200, 300);
        // Tag 8 shows the picture as 400 x 600. Fitted after the turn, 100 / 400 = 0.25 gives 100
        // x 150; fitted before it, the result would be about 67 x 100. The square box of the row
        // above cannot show this difference.
        QTest::newRow("quarter turn from bytes")
            << true << "8" << QSize(100, 600) << QSize(100, 150);
    }
    void picturesDecodeToTheShownSize() {
        QFETCH(bool, fromBytes);
        QFETCH(QString, orientationTag);
        QFETCH(QSize, fitIn);
        QFETCH(QSize, shown);
        QByteArray plain;
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        QImage source(600, 400, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        QVERIFY(source.save(&buffer, "JPEG"));
        // canonTags already brings an Orientation of 1. The one appended comes later and has to
        // replace it, which the rows with 6 and 8 show by their turned sizes.
        const QString path = picture(
            Tags(canonTags()) << std::pair{"Exif.Image.Orientation", orientationTag}, plain);
        QVERIFY(!path.isEmpty());
        const PictureReader::Request request{fitIn, true};
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const PictureReader::Picture read = fromBytes
                                                ? PictureReader::fromData(file.readAll(), request)
                                                : PictureReader::fromFile(path, request);
        QCOMPARE(read.image.size(), shown);
        QVERIFY(read.properties.exif && read.properties.tiff);
        QCOMPARE(read.properties.exif->value("FNumber")->toDouble(), 2.8);
        // Without the request for them, no properties are read.
        const auto bare = PictureReader::fromFile(path, {fitIn});
        QVERIFY(!bare.image.isNull() && !bare.properties.exif);
    }

    // A picture stands as it was taken, whatever its orientation tag: the
    // corner stored top left is shown where the tag says. A TIFF Orientation
    // without any EXIF dictionary counts as well; the file is never changed.
    void picturesStandUpright_data() {
        QTest::addColumn<QString>("orientationTag");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QPointF>("corner"); // where the marked corner lands, as a fraction

        // The red block takes the top left 150 x 100 of 600 x 400, a quarter of each side. The
        // fraction 0.1 gives the point 60, 40, well inside it.
        QTest::newRow("as stored") << "1" << QSize(600, 400) << QPointF(0.1, 0.1);
        QTest::newRow("mirrored") << "2" << QSize(600, 400) << QPointF(0.9, 0.1);
        QTest::newRow("upside down") << "3" << QSize(600, 400) << QPointF(0.9, 0.9);
        // Turned right, the top left corner goes to the top right and the block becomes 100 wide
        // and 150 high. On 400 x 600 the point is 360, 60, inside x 300 to 399 and y 0 to 149.
        QTest::newRow("portrait, turned right") << "6" << QSize(400, 600) << QPointF(0.9, 0.1);
        QTest::newRow("portrait, turned left") << "8" << QSize(400, 600) << QPointF(0.1, 0.9);
    }
    void picturesStandUpright() {
        QFETCH(QString, orientationTag);
        QFETCH(QSize, shown);
        QFETCH(QPointF, corner);
        QImage source(600, 400, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 150; ++x)
                source.setPixelColor(x, y, Qt::red);
        QByteArray plain;
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(source.save(&buffer, "JPEG", 95));
        const QString path = picture({{"Exif.Image.Orientation", orientationTag}}, plain);
        QVERIFY(!path.isEmpty());
        const QByteArray stored = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        const QImage shownImage = PictureReader::fromFile(path, {}).image;
        QCOMPARE(shownImage.size(), shown);
        const QPoint at(int(corner.x() * shown.width()), int(corner.y() * shown.height()));
        // JPEG does not keep colours exactly, so the test is for clearly red. The dark cyan around
        // the block has no red and a green of 128, and fails on both counts.
        const QColor colour = shownImage.pixelColor(at);
        QVERIFY2(
            colour.red() > 200 && colour.green() < 80,
            qPrintable(QStringLiteral("%1 at %2,%3").arg(colour.name()).arg(at.x()).arg(at.y())));
        QCOMPARE(PictureReader::fromData(stored, {}).image.size(), shown);
        // No EXIF dictionary: the page has nothing to show, the picture still stands.
        QVERIFY(!ExifPageValues::fromFile(path));
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), stored);
    }

    // A RAW file no image plugin knows gives properties and no picture; a
    // missing file gives neither.
    void rawAndMissingPictures() {
        const QString raw = picture(canonTags(), tiffBytes(true) + QByteArray(4 << 20, '\0'),
                                    QStringLiteral("CR2"));
        QVERIFY(!raw.isEmpty());
        const auto read = PictureReader::fromFile(raw, {QSize(376, 250), true});
        QVERIFY(read.properties.exif && read.properties.tiff);
        // A decoder on the machine may know the format after all; then the picture has to keep
        // within the box.
        QVERIFY(read.image.isNull() || read.image.width() <= 376);
        const auto missing = PictureReader::fromFile(m_dir.filePath("none.JPG"), {{}, true});
        QVERIFY(missing.image.isNull() && !missing.properties.exif);
        QVERIFY(PictureReader::fromData({}, {}).image.isNull());
    }

    // Every prefix of a real picture, and mangled copies, are read without
    // ending the process.
    void brokenFiles() {
        const QString good = picture(canonTags());
        QFile file(good);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        int withExif = 0;
        // Lengths 0, 3, 6 and so on are read. A cut behind the metadata may still give EXIF, so
        // the check after the loop asks only that at least one length gives none.
        for (qsizetype length = 0; length < bytes.size(); length += 3) {
            const ImageProperties p = ExifReader::readData(bytes.left(length));
            withExif += p.exif ? 1 : 0;
        }
        QVERIFY(withExif < bytes.size() / 3);
        QByteArray mangled = bytes;
        // Begins at 2 to leave the JPEG start marker in place, or the data would not pass for a
        // JPEG at all. Each round damages two bytes of a fresh copy; the outcome is not compared,
        // as returning is all that is asked.
        for (qsizetype i = 2; i < std::min<qsizetype>(mangled.size(), 400); i += 5) {
            QByteArray copy = mangled;
            copy[i] = char(0xff);
            copy[i + 1] = char(0x7f);
            ExifReader::readData(copy);
        }
        const QByteArray raw = tiffBytes(true);
        QByteArray hostile = raw;
        // With both bytes 0xff the two-byte count reads 65535, whichever byte order is used.
        hostile[16] = char(0xff); // directory count far beyond the data
        hostile[17] = char(0xff);
        QVERIFY(!ExifReader::readData(hostile).exif);
        QVERIFY(!ExifReader::readData(QByteArray(100, '\0')).tiff);
        // Two JPEG markers, the second of which opens a metadata segment, followed by text where a
        // length belongs.
        QVERIFY(
            !ExifSummary::baseExifStringWithPhotoPath(writeFile("\xff\xd8\xff\xe1garbage", "JPG")));
    }
};

QTEST_GUILESS_MAIN(ExifTest)
#include "tst_exif.moc"
