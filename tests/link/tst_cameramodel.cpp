/*
 * Checks how the text of a camera detection reply becomes a CameraModel. CameraDetectParse splits
 * the Model, Property and Function lines, and parseToModel() turns them into single fields, a
 * camera name and two bit sets that tell what can be set and done. The rows fix the bit values
 * through their sums, including the cases where the reply has no usable list. Focus stacking is
 * decided by the words of the model name and not by the reply's items. The preference store is
 * compared before and after, because building a model must not write to it.
 */
#include "TestSandbox.h"
#include "base/ZUNODefaults.h"
#include "link/parse/CameraDetectParse.h"
#include "link/records/CameraModel.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {
// Every key and value of the preference store, read afresh.
QVariantMap storeContents() {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                    QString::fromLatin1(ZUNODefaults::kOrganizationName),
                    QString::fromLatin1(ZUNODefaults::kApplicationName));
    QVariantMap contents;
    // allKeys() also lists keys inside groups, so a write anywhere in the store shows in the
    // comparison.
    for (const QString& key : store.allKeys())
        contents.insert(key, store.value(key));
    return contents;
}
} // namespace

class TestCameraModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void capabilities_data();
    void capabilities();
    void fieldsFromTheLists();
    void unmaskedValues();
    void focusStackingWords_data();
    void focusStackingWords();
};

void TestCameraModel::initTestCase() {
    // Keep the developer's own preferences out of reach.
    isolateUserStores();
}

// In the property set expprogram counts 1, shutterspeed 2, aperture 4 and iso 8, and the nine
// together make 511. The function set has a fixed 9, to which bulb adds 2, focus stacking 4 and
// movie 16, up to 31.
void TestCameraModel::capabilities_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("cameraName");
    QTest::addColumn<quint64>("propertyStatus");
    QTest::addColumn<quint64>("functionStatus");
    QTest::addColumn<quint64>("focusStack");

    // Without a comma the property line is no list, and everything is offered: 511 and 31,
    // although both items say 0. The focus stacking field itself stays 0 here, unlike its bit.
    QTest::newRow("single property item offers everything")
        << QByteArray("Model:Canon EOS 80D\nProperty:expprogram=0\nFunction:bulb_func=0") << "Canon"
        << quint64(511) << quint64(31) << quint64(0);
    // A proper function list does not help when the property line is missing: its zeros are
    // ignored and the result is 31.
    QTest::newRow("no property line offers everything")
        << QByteArray("Model:Nikon D750\nFunction:bulb_func=0,movie_func=0") << "Nikon"
        << quint64(511) << quint64(31) << quint64(0);
    QTest::newRow("empty reply offers everything")
        << QByteArray() << BaseParse::PropertyDefault << quint64(511) << quint64(31) << quint64(0);
    // Properties are 1 + 2 + 8 = 11. Functions are 9 + 2 for bulb + 4 for focus stacking = 15.
    QTest::newRow("mixed capabilities")
        << QByteArray("Model:Canon EOS 80D\nProperty:expprogram=1,shutterspeed=1,aperture=0,iso=1\n"
                      "Function:bulb_func=1,movie_func=0")
        << "Canon" << quint64(11) << quint64(15) << quint64(1);
    QTest::newRow("everything settable")
        << QByteArray("Model:Canon EOS 5D Mark IV\nProperty:expprogram=1,aperture=1,shutterspeed=1,"
                      "iso=1,exposurecompensation=1,meteringmode=1,drivemode=1,whitebalance=1,"
                      "imageformat=1\nFunction:bulb_func=1,movie_func=1")
        << "Canon" << quint64(511) << quint64(31) << quint64(1);
    // Functions are 9 + 16 for movie = 25; the 4 for focus stacking is missing.
    QTest::newRow("D300S is excluded from focus stacking")
        << QByteArray("Model:Nikon D300S\nProperty:expprogram=1,iso=1\nFunction:movie_func=1")
        << "Nikon" << quint64(9) << quint64(25) << quint64(0);
    // Model words are compared whole, so "D3" does not match the start of "D3000", and the 4 is
    // present: 9 + 4 + 16 = 29.
    QTest::newRow("D3000 is not D3")
        << QByteArray("Model:Nikon D3000\nProperty:expprogram=1,iso=1\nFunction:movie_func=1")
        << "Nikon" << quint64(9) << quint64(29) << quint64(1);
    QTest::newRow("model words compared upper-cased")
        << QByteArray("Model:Nikon d90\nProperty:iso=1,aperture=1") << "Nikon" << quint64(12)
        << quint64(9) << quint64(0);
    // "1x" is read as 1 and the blank in " 1" is skipped, so iso and shutterspeed give 8 + 2 = 10.
    // "yes", "on" and an empty value give 0.
    QTest::newRow("values that are not numbers count as 0")
        << QByteArray("Model:Canon EOS R\nProperty:expprogram=yes,aperture=,iso=1x,"
                      "shutterspeed= 1\nFunction:bulb_func=on,movie_func=1")
        << "Canon" << quint64(10) << quint64(29) << quint64(1);
    // Names are matched with their case, so "ISO=1" is ignored beside "iso=1". A property name in
    // the function line has no effect either.
    QTest::newRow("unknown names and items without = ignored")
        << QByteArray("Model:Canon EOS R\nProperty:expprogram=1,zoom=1,flash,ISO=1,iso=1\n"
                      "Function:bulb_func,timelapse=1,expprogram=1")
        << "Canon" << quint64(9) << quint64(13) << quint64(1);
    // The comma makes this a list, though none of its items is known. The result is 0 and not the
    // 511 of a missing list.
    QTest::newRow("a list of nothing offers nothing")
        << QByteArray("Model:Canon EOS R\nProperty:none,none") << "Canon" << quint64(0)
        << quint64(13) << quint64(1);
    QTest::newRow("trailing comma still makes a list")
        << QByteArray("Model:Canon EOS R\nProperty:iso=1,") << "Canon" << quint64(8) << quint64(13)
        << quint64(1);
    QTest::newRow("model without blank is its own name")
        << QByteArray("Model:Canon\nProperty:iso=1,aperture=0") << "Canon" << quint64(8)
        << quint64(13) << quint64(1);
}

void TestCameraModel::capabilities() {
    QFETCH(QByteArray, body);
    QFETCH(QString, cameraName);
    QFETCH(quint64, propertyStatus);
    QFETCH(quint64, functionStatus);
    QFETCH(quint64, focusStack);

    // Values no row produces, so that a write shows.
    QVERIFY(ZUNODefaults::setPropertyStatus(QVariant(qlonglong(4242))));
    QVERIFY(ZUNODefaults::setFunctionStatus(QVariant(qlonglong(4243))));
    // Taken after the two marker values are written, so they belong to the expected contents.
    const QVariantMap before = storeContents();

    const CameraDetectParse parser(body);
    const CameraModel model = parser.parseToModel();
    QCOMPARE(model.cameraName(), cameraName);
    QCOMPARE(model.propertyStatus(), propertyStatus);
    QCOMPARE(model.functionStatus(), functionStatus);
    QCOMPARE(model.focus_stack_func(), focusStack);
    QCOMPARE(model.dictionaryData(), parser.parseData());

    // A record is a plain value: building one leaves the preferences alone
    // (the detection command stores the bit sets).
    QCOMPARE(storeContents(), before);
    QCOMPARE(ZUNODefaults::propertyStatus(), 4242);
    QCOMPARE(ZUNODefaults::functionStatus(), 4243);
}

// The reply names aperture before shutterspeed, yet shutterspeed has the lower bit: the bits
// follow the property's name, not its place in the line.
void TestCameraModel::fieldsFromTheLists() {
    const CameraModel model =
        CameraDetectParse(QByteArray("Model:Nikon D7500 DSLR\nProperty:expprogram=1,aperture=0,"
                                     "shutterspeed=1,iso=0,exposurecompensation=1,meteringmode=0,"
                                     "drivemode=1,whitebalance=0,imageformat=1\n"
                                     "Function:bulb_func=0,movie_func=1"))
            .parseToModel();
    QCOMPARE(model.cameraModel(), QString("Nikon D7500 DSLR"));
    QCOMPARE(model.cameraName(), QString("Nikon"));
    QCOMPARE(model.expprogram(), 1u);
    QCOMPARE(model.aperture(), 0u);
    QCOMPARE(model.shutterspeed(), 1u);
    QCOMPARE(model.iso(), 0u);
    QCOMPARE(model.exposurecompensation(), 1u);
    QCOMPARE(model.meteringmode(), 0u);
    QCOMPARE(model.drivemode(), 1u);
    QCOMPARE(model.whitebalance(), 0u);
    QCOMPARE(model.imageformat(), 1u);
    QCOMPARE(model.bulb_func(), 0u);
    QCOMPARE(model.movie_func(), 1u);
    // 1 + 2 + 16 + 64 + 256
    QCOMPARE(model.propertyStatus(), 339u);
    // 9 + 4 + 16
    QCOMPARE(model.functionStatus(), 29u);

    // Names in the wrong list do not count: bulb in Property, iso in Function.
    const CameraModel crossed =
        CameraDetectParse(QByteArray("Model:Canon EOS R\nProperty:bulb_func=1,movie_func=1\n"
                                     "Function:iso=1,aperture=1"))
            .parseToModel();
    // The property line has a comma and so counts as a list, but it holds no property: 0. The
    // functions keep 9 + 4.
    QCOMPARE(crossed.propertyStatus(), 0u);
    QCOMPARE(crossed.functionStatus(), 13u);
}

// Values are shifted into place without being cut to one bit: iso=2 gives 2 x 8 = 16. The parts
// are joined by OR, so bulb_func=2, which gives 4, falls on the focus stacking bit and the sum
// stays 13, where adding would give 17.
void TestCameraModel::unmaskedValues() {
    // A value of 3 spills into the next bit; 2 lands one bit higher.
    const CameraModel model =
        CameraDetectParse(QByteArray("Model:Canon EOS R\nProperty:expprogram=3,iso=2\n"
                                     "Function:bulb_func=2"))
            .parseToModel();
    QCOMPARE(model.expprogram(), 3u);
    QCOMPARE(model.propertyStatus(), 3u | 16u);
    QCOMPARE(model.functionStatus(), 9u | 4u | 4u);
}

// A model is excluded when one of its blank-separated words equals a listed word, in any position
// and any case. "D3S" is therefore free although "D3" is listed, and a hyphen does not separate
// words.
void TestCameraModel::focusStackingWords_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("excluded");

    for (const char* word : {"D700", "D3", "D300", "D300S", "D90", "D5000", "D60"})
        QTest::newRow(word) << QStringLiteral("Nikon %1").arg(QLatin1String(word)) << true;
    QTest::newRow("D3000") << "Nikon D3000" << false;
    QTest::newRow("D3S") << "Nikon D3S" << false;
    QTest::newRow("D600") << "Nikon D600" << false;
    QTest::newRow("D7000") << "Nikon D7000" << false;
    QTest::newRow("word inside a longer text") << "Nikon-D90" << false;
    QTest::newRow("first word") << "D90" << true;
    QTest::newRow("later word") << "Nikon Corp D300 body" << true;
    QTest::newRow("lower case") << "nikon d700" << true;
    QTest::newRow("empty") << "" << false;
}

void TestCameraModel::focusStackingWords() {
    QFETCH(QString, model);
    QFETCH(bool, excluded);
    QCOMPARE(CameraModel::excludesFocusStacking(model), excluded);
}

QTEST_GUILESS_MAIN(TestCameraModel)
#include "tst_cameramodel.moc"
