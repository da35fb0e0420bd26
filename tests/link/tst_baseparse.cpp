#include "link/parse/BaseParse.h"
#include "link/parse/CameraDetectParse.h"
#include "link/parse/CameraPropertyParse.h"
#include "link/parse/CameraZoomParse.h"
#include "wire/NumberText.h"

#include <QTest>

#include <clocale>
#include <limits>
#include <string>

class TestBaseParse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void propertyLines_data();
    void propertyLines();
    void valueKinds();
    void zoomTemplate();
    void detectTemplate();
    void baseHasNoTemplate();
    void responseDataReplaced();
    void propertyRecord();
    void zoomRecord();
    void integerValue_data();
    void integerValue();
    void doubleValue_data();
    void doubleValue();
    void floatValue_data();
    void floatValue();
    void floatValueIgnoresTheLocale();
    void shortestText_data();
    void shortestText();
};

namespace {
// Finding this in a result means that no accepted line set the key, which differs from a line that
// set it to an empty text.
const QString dflt = BaseParse::PropertyDefault;
}

// The column names and types must match the QFETCH calls in propertyLines(). Each row lists what
// is expected for every key of the property template, including the keys that its body does not
// mention.
void TestBaseParse::propertyLines_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("choice");

    // Unknown acts in two ways: it empties Current but removes a Choice. Type has no line and so
    // keeps the placeholder.
    QTest::newRow("unknown current and choice dropped")
        << QByteArray("Label:ISO\nCurrent:Unknown\nChoice:100\nChoice:200\nChoice:unknown") << "ISO"
        << dflt << "" << QStringList{"100", "200"};
    // Trimming applies to the whole line and not to the value, so a blank right after the colon
    // survives.
    QTest::newRow("value keeps its leading blank")
        << QByteArray("Current: 1/125") << dflt << dflt << " 1/125" << QStringList{};
    // The value ends at the next colon, so "1:30" yields "1".
    QTest::newRow("text after a second colon dropped")
        << QByteArray("Current:1:30") << dflt << dflt << "1" << QStringList{};
    QTest::newRow("keys are case-sensitive")
        << QByteArray("current:100\nLABEL:x") << dflt << dflt << dflt << QStringList{};
    // This holds for text values; repeated Choice lines are collected instead.
    QTest::newRow("later line wins")
        << QByteArray("Current:100\nCurrent:200") << dflt << dflt << "200" << QStringList{};
    QTest::newRow("empty body keeps the template")
        << QByteArray() << dflt << dflt << dflt << QStringList{};
    QTest::newRow("blank body keeps the template")
        << QByteArray(" \r\n\t\n") << dflt << dflt << dflt << QStringList{};
    QTest::newRow("CRLF line ends")
        << QByteArray("Label:Shutter\r\nType:Choice\r\nCurrent:1/60\r\nChoice:1/60\r\nChoice:1/"
                      "125\r\n")
        << "Shutter"
        << "Choice"
        << "1/60" << QStringList{"1/60", "1/125"};
    QTest::newRow("lines trimmed at both ends")
        << QByteArray("\n\n  Label:ISO  \n\tCurrent:200\t\n\n") << "ISO" << dflt << "200"
        << QStringList{};
    QTest::newRow("line without colon skipped")
        << QByteArray("Label\nCurrent:200") << dflt << dflt << "200" << QStringList{};
    // The key is compared with its blank, and "Label " is not in the template.
    QTest::newRow("blank before the colon makes another key")
        << QByteArray("Label :ISO") << dflt << dflt << dflt << QStringList{};
    // An empty Choice adds one empty entry, so the list has size 1 and is not empty.
    QTest::newRow("empty values are values")
        << QByteArray("Label:\nChoice:") << "" << dflt << dflt << QStringList{""};
    // The word is matched as a part of the value, so "x-unknown-y" is dropped as well.
    QTest::newRow("unknown in any case, anywhere in the value")
        << QByteArray("Current:is UnKnOwN here\nChoice:UNKNOWN\nChoice:x-unknown-y\nChoice:Auto")
        << dflt << dflt << "" << QStringList{"Auto"};
    QTest::newRow("unknown blanks only the current value")
        << QByteArray("Label:unknown\nType:Unknown") << "unknown"
        << "Unknown" << dflt << QStringList{};
    QTest::newRow("choices keep reply order and duplicates")
        << QByteArray("Choice:200\nChoice:100\nChoice:200") << dflt << dflt << dflt
        << QStringList{"200", "100", "200"};
    QTest::newRow("keys outside the template ignored")
        << QByteArray("Model:Canon\nStep:1\nLabel:ISO") << "ISO" << dflt << dflt << QStringList{};
    // The bytes are valid UTF-8, yet the whole reply is refused, including the Label line that is
    // plain ASCII.
    QTest::newRow("a body that is not ASCII has no lines")
        << QByteArray("Label:ISO\nCurrent:caf\xC3\xA9") << dflt << dflt << dflt << QStringList{};
    QTest::newRow("a single high byte is enough")
        << QByteArray("Label:ISO\xFF") << dflt << dflt << dflt << QStringList{};
}

void TestBaseParse::propertyLines() {
    QFETCH(QByteArray, body);
    QFETCH(QString, label);
    QFETCH(QString, type);
    QFETCH(QString, current);
    QFETCH(QStringList, choice);

    const CameraPropertyParse parser(body);
    const QVariantMap parsed = parser.parseData();

    // Never a key that the template lacks.
    QCOMPARE(parsed.keys(), parser.DictionaryPropertyKey().keys());
    QCOMPARE(parsed.value("Label").toString(), label);
    QCOMPARE(parsed.value("Type").toString(), type);
    QCOMPARE(parsed.value("Current").toString(), current);
    QCOMPARE(parsed.value("Choice").toStringList(), choice);
}

// Readers of the map rely on the type of each value. An emptied Current is still a string, and a
// single Choice is still a list.
void TestBaseParse::valueKinds() {
    const QVariantMap parsed =
        CameraPropertyParse(QByteArray("Label:ISO\nCurrent:unknown\nChoice:100")).parseData();
    QCOMPARE(parsed.value("Label").typeId(), QMetaType::QString);
    QCOMPARE(parsed.value("Current").typeId(), QMetaType::QString);
    QCOMPARE(parsed.value("Choice").typeId(), QMetaType::QStringList);

    // A template value of another kind is neither replaced nor appended to.
    const QVariantMap numeric =
        BaseParse::parseLines("Count:5", QVariantMap{{QStringLiteral("Count"), 0}});
    // The template holds the int 0, which is neither text nor a list, so "Count:5" leaves it
    // alone.
    QCOMPARE(numeric.value("Count"), QVariant(0));
}

// This template has limits and a step but no Choice, so the Choice line is ignored. The whole map
// is compared, so an extra key would fail the test. Limits stay text and are not converted to
// numbers.
void TestBaseParse::zoomTemplate() {
    const QVariantMap parsed =
        CameraZoomParse(QByteArray("Label:Focus\nCurrent:unknown\nBottom:0\nTop:100\nStep:5\n"
                                   "Choice:1"))
            .parseData();
    const QVariantMap expected{{"Label", "Focus"}, {"Type", dflt}, {"Current", ""},
                               {"Bottom", "0"},    {"Top", "100"}, {"Step", "5"}};
    QCOMPARE(parsed, expected);
}

// Commas and equals signs inside Property are left as they are; splitting that list is not the
// parser's work. Function has no line here and keeps the placeholder.
void TestBaseParse::detectTemplate() {
    const QVariantMap parsed =
        CameraDetectParse(QByteArray("Model:Nikon D750\r\nProperty:iso=1,aperture=1\r\n"
                                     "Label:ignored\r\n"))
            .parseData();
    const QVariantMap expected{
        {"Model", "Nikon D750"}, {"Property", "iso=1,aperture=1"}, {"Function", dflt}};
    QCOMPARE(parsed, expected);
}

// With an empty template no key can match, so even a well-formed reply gives an empty map. A
// derived parser has to supply the keys.
void TestBaseParse::baseHasNoTemplate() {
    const BaseParse parser(QByteArray("Label:ISO\nCurrent:100"));
    QVERIFY(parser.DictionaryPropertyKey().isEmpty());
    QVERIFY(parser.parseData().isEmpty());
}

// Parsing uses the bytes held at the time of the call, so a parser can be given a new reply and
// nothing of the old one remains.
void TestBaseParse::responseDataReplaced() {
    CameraPropertyParse parser(QByteArray("Label:ISO"));
    parser.setResponseData(QByteArray("Label:Aperture"));
    QCOMPARE(parser.responseData(), QByteArray("Label:Aperture"));
    QCOMPARE(parser.parseData().value("Label").toString(), QString("Aperture"));
}

// The record carries the parsed map next to its separate fields, and the two must agree. The reply
// has no line for either code, so both stay 0.
void TestBaseParse::propertyRecord() {
    const QByteArray body("Label:White Balance\nType:Choice\nCurrent:Auto\nChoice:Auto\n"
                          "Choice:Daylight\nChoice:Unknown\n");
    const CameraPropertyParse parser(body);
    const PropertyModel model = parser.parseToModel();
    QCOMPARE(model.label(), QString("White Balance"));
    QCOMPARE(model.type(), QString("Choice"));
    QCOMPARE(model.current(), QString("Auto"));
    QCOMPARE(model.choice(), (QStringList{"Auto", "Daylight"}));
    QCOMPARE(model.dictionaryData(), parser.parseData());
    QCOMPARE(model.gettingCode(), 0);
    QCOMPARE(model.settingCode(), 0);
}

// Fields hold the reply text, sign included: Bottom is the string "-10".
void TestBaseParse::zoomRecord() {
    const ZoomModel model =
        CameraZoomParse(QByteArray("Label:Focus\nType:Range\nCurrent:40\nBottom:-10\nTop:90\n"
                                   "Step:2"))
            .parseToModel();
    QCOMPARE(model.label(), QString("Focus"));
    QCOMPARE(model.type(), QString("Range"));
    QCOMPARE(model.current(), QString("40"));
    QCOMPARE(model.bottom(), QString("-10"));
    QCOMPARE(model.top(), QString("90"));
    QCOMPARE(model.step(), QString("2"));

    // An empty reply leaves the placeholder in every field.
    const ZoomModel empty = CameraZoomParse(QByteArray()).parseToModel();
    QCOMPARE(empty.current(), dflt);
    QCOMPARE(empty.top(), dflt);
}

// Reading starts after blanks, takes an optional sign and then digits, and stops at the first
// other character. Without digits the result is 0, so a caller cannot tell "yes" from "0".
void TestBaseParse::integerValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");

    QTest::newRow("plain") << "1" << qint64(1);
    QTest::newRow("leading blanks") << " \t42" << qint64(42);
    QTest::newRow("digits then text") << "12abc" << qint64(12);
    QTest::newRow("not a number") << "yes" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("sign only") << "-" << qint64(0);
    QTest::newRow("negative") << "-7" << qint64(-7);
    QTest::newRow("plus sign") << "+3" << qint64(3);
    QTest::newRow("blank between sign and digits") << "- 3" << qint64(0);
    QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    // Twenty digits exceed the range of qint64, so the value stops at the limit and does not wrap
    // to an unrelated number.
    QTest::newRow("overflow saturates")
        << "99999999999999999999" << std::numeric_limits<qint64>::max();
    // The negative limit is one larger in size than the positive one, so collecting the digits as
    // a positive qint64 and negating at the end would not reach it.
    QTest::newRow("smallest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
    QTest::newRow("underflow saturates")
        << "-9223372036854775809" << std::numeric_limits<qint64>::min();
}

void TestBaseParse::integerValue() {
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(NumberText::integerValue(text), value);
}

void TestBaseParse::doubleValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("integer") << "300" << 300.0;
    QTest::newRow("fraction") << "2.5" << 2.5;
    QTest::newRow("no leading digit") << ".5" << 0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("digits then text") << "25s" << 25.0;
    QTest::newRow("exponent") << "1e2" << 100.0;
    // An e without digits is not part of the number, so "3e" reads as 3.
    QTest::newRow("dangling exponent") << "3e" << 3.0;
    QTest::newRow("negative with blanks") << "  -1.5" << -1.5;
    QTest::newRow("not a number") << "abc" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    // The C library function strtod() would read "inf" as infinity; here it counts as text without
    // a number.
    QTest::newRow("no words for numbers") << "inf" << 0.0;
    QTest::newRow("comma is not a decimal point") << "2,5" << 2.0;
}

void TestBaseParse::doubleValue() {
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE allows a tiny relative difference between doubles, but an expected 0.0 must be
    // matched exactly.
    QCOMPARE(NumberText::doubleValue(text), value);
}

void TestBaseParse::floatValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("value");

    QTest::newRow("version") << "2.600" << 2.6f;
    // 2.49 must not be rounded to 2.5, or a comparison with such a limit would go the other way.
    QTest::newRow("just below a limit") << "2.49" << 2.49f;
    QTest::newRow("blanks and a line break") << " 2.5\n" << 2.5f;
    QTest::newRow("plus sign") << "+1.4" << 1.4f;
    // A leading letter is not skipped, so a prefixed version reads as 0; any prefix has to be
    // removed before the call.
    QTest::newRow("letter first") << "V2.600" << 0.0f;
    QTest::newRow("empty") << "" << 0.0f;
    // 1e50 is beyond the range of float and becomes infinity, whereas integerValue() stops at the
    // largest number.
    QTest::newRow("too large") << "1e50" << std::numeric_limits<float>::infinity();
}

void TestBaseParse::floatValue() {
    QFETCH(QString, text);
    QFETCH(float, value);
    QCOMPARE(NumberText::floatValue(text), value);
}

void TestBaseParse::floatValueIgnoresTheLocale() {
    // A locale whose decimal separator is a comma must not cut "2.51" to 2.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale() leaves the locale as it was, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        QSKIP("the de_DE.UTF-8 locale is not installed");
    const float value = NumberText::floatValue(u"2.51");
    // The locale belongs to the whole process, and a failing QCOMPARE returns at once. Restoring
    // it before the comparison keeps a failure from leaving the comma in force for later code.
    std::setlocale(LC_NUMERIC, previous.c_str());
    QCOMPARE(value, 2.51f);
}

void TestBaseParse::shortestText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("a rational aperture") << 82.0 / 10 << "8.2";
    QTest::newRow("not exactly binary") << 0.3 << "0.3";
    QTest::newRow("rounds badly at two places") << 2.675 << "2.675";
    QTest::newRow("a third") << 1.0 / 3 << "0.3333333333333333";
    QTest::newRow("exact binary fraction") << 7.40625 << "7.40625";
    QTest::newRow("integer") << 5.0 << "5";
    QTest::newRow("negative integer") << -3.0 << "-3";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("large integer stays fixed") << 1000000.0 << "1000000";
    QTest::newRow("small stays fixed") << 0.0001 << "0.0001";
    QTest::newRow("very large") << 1e16 << "1e+16";
    QTest::newRow("very small") << 2.5e-7 << "2.5e-07";
}

void TestBaseParse::shortestText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberText::shortestText(value), text);
    // Whatever is shown reads back as the same number.
    QCOMPARE(text.toDouble(), value);
}

QTEST_GUILESS_MAIN(TestBaseParse)
#include "tst_baseparse.moc"
