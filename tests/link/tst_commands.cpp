/*
 * Runs the detection, summary, property and mode clients against a simulated box and checks both
 * what the completion receives and what the box logged as sent. A test may first plant a canned
 * reply or fault, then calls the shared client, waits for the outcome and compares its result or
 * error. The identified brand and model decide which property numbers exist, how a request is
 * worded and how reply texts are rewritten, so they are set before the call. Counts in the request
 * log rely on the box being reset beforehand.
 */
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "link/commands/CameraDetectSocketClient.h"
#include "link/commands/CameraSummarySocketClient.h"
#include "link/commands/GetCameraModeSocketClient.h"
#include "link/commands/GetCameraPropertySocketClient.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "link/table/CameraConfigModel.h"
#include "wire/WireFormat.h"

#include <QTest>

#include <atomic>
#include <memory>

namespace {

// Frames a body as a good reply: a 7-byte body "Model:X" is announced as 2001,7,0. The count comes
// from the same bytes that follow, so the two stay in step when a row changes its text.
QByteArray propertyReply(const QByteArray& body) {
    return WireFormat::encodeHeaderField("2001," + QByteArray::number(body.size()) + ",0") + body;
}

} // namespace

// Qt Test feeds a test the rows of the slot with the same name plus _data. init() runs before the
// separate rows as well, so a reply planted for one row does not answer the next.
class TestCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void detection_data();
    void detection();
    void detectionStoresTheBitsAsComputed_data();
    void detectionStoresTheBitsAsComputed();
    void detectionSendsItsFlag();
    void emptyDetectionIsNoResponse();
    void summaryIsText();
    void tableMissFailsWithoutTraffic_data();
    void tableMissFailsWithoutTraffic();
    void boxReplyWithTheSameTextIsNoTableMiss();
    void getterBrandFixups_data();
    void getterBrandFixups();
    void eos1dNamesTheModeDial();
    void setterFillsTheIndex_data();
    void setterFillsTheIndex();
    void setKeepsTheValue();
    void modeQuery();

private:
    SimulatedBox m_box;
};

// A failure here makes Qt Test skip the tests, so none runs without a started box. The stores are
// isolated first because detection writes its bits into ZUNODefaults.
void TestCommands::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestCommands::init() {
    m_box.reset();
    identifyAs(u"Canon"_qs, u"Canon EOS 80D"_qs);
}

void TestCommands::detection_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("cameraName");
    QTest::addColumn<QString>("cameraModel");
    QTest::addColumn<quint64>("expprogram");
    QTest::addColumn<qint64>("propertyStatus");
    QTest::addColumn<qint64>("functionStatus");

    // 511 has the nine lowest bits set and 31 the five lowest. In the D90 row 510 lacks bit 0, in
    // step with its expprogram of 0, and 11 is 8 + 2 + 1, so bits 2 and 4 are off.
    QTest::newRow("canon") << u"canon"_qs << u"Canon"_qs << u"Canon EOS 80D"_qs << 1ull << 511ll
                           << 31ll;
    QTest::newRow("nikon") << u"nikon"_qs << u"Nikon"_qs << u"Nikon D750"_qs << 1ull << 511ll
                           << 31ll;
    // No focus stacking on the D90, no movie bit, mode dial only.
    QTest::newRow("nikon d90") << u"nikon-d90"_qs << u"Nikon"_qs << u"Nikon D90"_qs << 0ull << 510ll
                               << 11ll;
    // Name and model both come out as D5300, with no maker in either, yet the bits must match
    // those of the D750.
    QTest::newRow("maker only in the summary")
        << u"unnamed"_qs << u"D5300"_qs << u"D5300"_qs << 1ull << 511ll << 31ll;
}

void TestCommands::detection() {
    QFETCH(QString, personality);
    QFETCH(QString, cameraName);
    QFETCH(QString, cameraModel);
    QFETCH(quint64, expprogram);
    QFETCH(qint64, propertyStatus);
    QFETCH(qint64, functionStatus);

    m_box.reset(personality);
    // Both values are emptied first; otherwise the 511 and 31 of an earlier row could satisfy the
    // comparison even if this detection stored nothing.
    ZUNODefaults::setPropertyStatus(QVariant());
    ZUNODefaults::setFunctionStatus(QVariant());
    Outcome<CameraModel> outcome;
    CameraDetectSocketClient::sharedClient().cameraDetect(0, outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.result->cameraName(), cameraName);
    QCOMPARE(outcome.result->cameraModel(), cameraModel);
    QCOMPARE(outcome.result->expprogram(), expprogram);
    // Detection writes the capability bits for the controls.
    QCOMPARE(ZUNODefaults::propertyStatus(), propertyStatus);
    QCOMPARE(ZUNODefaults::functionStatus(), functionStatus);
}

// The first row adds up by hand: expprogram=3 fills bits 0 and 1, iso=2 gives 2 << 3 = 16, and 3 +
// 16 is 19. In the second, -1 already has all 64 bits set, so iso=1 changes nothing as long as the
// bits are joined with OR; an addition would give -1 + 8 = 7.
void TestCommands::detectionStoresTheBitsAsComputed_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("propertyStatus");
    QTest::addColumn<qint64>("functionStatus");

    // 3 spills into the next bit, 2 lands one bit higher: nothing is masked.
    QTest::newRow("values above 1")
        << QByteArray("Model:Canon EOS R\nProperty:expprogram=3,iso=2\nFunction:bulb_func=2")
        << 19ll << 13ll;
    // Every bit set reads back as the signed value of the same bits.
    QTest::newRow("negative value keeps its bits")
        << QByteArray("Model:Canon EOS R\nProperty:expprogram=-1,iso=1\nFunction:") << -1ll << 13ll;
}

void TestCommands::detectionStoresTheBitsAsComputed() {
    QFETCH(QByteArray, body);
    QFETCH(qint64, propertyStatus);
    QFETCH(qint64, functionStatus);

    m_box.box()->setRawReply(u"1001"_qs, propertyReply(body));
    ZUNODefaults::setPropertyStatus(QVariant());
    ZUNODefaults::setFunctionStatus(QVariant());
    Outcome<CameraModel> outcome;
    CameraDetectSocketClient::sharedClient().cameraDetect(0, outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    // The cast brings the model's value to the signed type of the column, where a value with all
    // bits set equals -1.
    QCOMPARE(qint64(outcome.result->propertyStatus()), propertyStatus);
    QCOMPARE(qint64(outcome.result->functionStatus()), functionStatus);
    QCOMPARE(ZUNODefaults::propertyStatus(), propertyStatus);
    QCOMPARE(ZUNODefaults::functionStatus(), functionStatus);
}

// The flag travels as the request's content. The 1 in the header "1001,1" is the length of that
// content and not the flag; the two just coincide here.
void TestCommands::detectionSendsItsFlag() {
    Outcome<CameraModel> outcome;
    CameraDetectSocketClient::sharedClient().cameraDetect(1, outcome.completion());
    QVERIFY(outcome.wait());
    const auto log = m_box.box()->requestLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].header, QByteArray("1001,1").leftJustified(20, '\0'));
    QCOMPARE(log[0].content, QByteArray("1"));
}

void TestCommands::emptyDetectionIsNoResponse() {
    // The code 2001 reports success, but a length of 0 leaves nothing to parse, and the client has
    // to turn that into an error instead of an empty model.
    m_box.box()->setRawReply(u"1001"_qs, WireFormat::encodeHeaderField("2001,0,0"));
    Outcome<CameraModel> outcome;
    CameraDetectSocketClient::sharedClient().cameraDetect(0, outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.result);
    QCOMPARE(outcome.error->code, -1L);
    QCOMPARE(outcome.error->description, u"No response."_qs);
}

void TestCommands::summaryIsText() {
    Outcome<QString> outcome;
    CameraSummarySocketClient::sharedClient().cameraSummary(outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    QVERIFY(outcome.result->contains(u"Manufacturer: Canon"_qs));
    QCOMPARE(m_box.box()->requestLog().at(0).header, QByteArray("1002,0").leftJustified(20, '\0'));
}

// Two kinds of miss are covered: a brand with no table at all, where even 4003 and 5003 fail, and
// a brand whose table lacks the number asked for.
void TestCommands::tableMissFailsWithoutTraffic_data() {
    QTest::addColumn<QString>("cameraName");
    QTest::addColumn<int>("command"); // 0 getter, 1 setter, 2 mode query
    QTest::addColumn<long>("number");

    QTest::newRow("no table: getter") << u"Sony"_qs << 0 << 4003L;
    QTest::newRow("no table: setter") << u"Sony"_qs << 1 << 5003L;
    QTest::newRow("no table: mode query") << u"Sony"_qs << 2 << 1040L;
    QTest::newRow("Canon has no Nikon ISO") << u"Canon"_qs << 0 << 40042L;
    QTest::newRow("unknown number") << u"Nikon"_qs << 1 << 59999L;
}

void TestCommands::tableMissFailsWithoutTraffic() {
    QFETCH(QString, cameraName);
    QFETCH(int, command);
    QFETCH(long, number);

    identifyAs(cameraName, cameraName + u" X"_qs);
    OptionalError error;
    // Stays false unless the completion runs inside the call. The lambdas hold these locals by
    // reference, which works because a miss is reported before the client returns.
    bool calledAtOnce = false;
    const auto record = [&](OptionalError e) {
        error = e;
        calledAtOnce = true;
    };
    if (command == 0)
        GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(
            number, [&](std::optional<PropertyModel>, OptionalError e) { record(e); });
    else if (command == 1)
        SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
            number, 3, [&](std::optional<QString>, OptionalError e) { record(e); });
    else
        GetCameraModeSocketClient::sharedClient().getCameraMode(
            [&](std::optional<ModelProperty>, OptionalError e) { record(e); });

    QVERIFY(calledAtOnce);
    QVERIFY(error);
    QCOMPARE(error->description, u"Not Suppert"_qs);
    QVERIFY(error->isTableMiss());
    // Only the probe reached the box.
    QVERIFY(drainLink());
    // init() emptied the log, so a command that had gone out as well would make this 2.
    QCOMPARE(m_box.box()->requestLog().size(), 1);
}

void TestCommands::boxReplyWithTheSameTextIsNoTableMiss() {
    // The kept reply code of a table miss is also a box's error code: the
    // kind, not the text, tells the two apart.
    QVERIFY(m_box.box()->addFault(u"1003=error:Not Suppert"_qs, true));
    Outcome<PropertyModel> outcome;
    // 4002 is in Canon's table, so this request does go out, as 1003, and meets the fault.
    GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(
        4002, outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->code, ZunoErrorCode::BoxError);
    QCOMPARE(outcome.error->description, u"Not Suppert"_qs);
    QVERIFY(!outcome.error->isTableMiss());
}

void TestCommands::getterBrandFixups_data() {
    QTest::addColumn<QString>("brand");
    QTest::addColumn<long>("number");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("choice");
    QTest::addColumn<QString>("current");

    // Both Canon rows share this body, so the different order of the choices comes from the number
    // alone.
    const QByteArray canonShutter = "Label:Shutter Speed\nType:RADIO\nCurrent:1/125\n"
                                    "Choice:0 bulb\nChoice:1 30\"\nChoice:2 1/125\n";
    QTest::newRow("Canon shutter reversed")
        << u"Canon"_qs << 4003L << canonShutter
        << QStringList{u"2 1/125"_qs, u"1 30\""_qs, u"0 bulb"_qs} << u"1/125"_qs;
    QTest::newRow("Canon other number as sent")
        << u"Canon"_qs << 4002L << canonShutter
        << QStringList{u"0 bulb"_qs, u"1 30\""_qs, u"2 1/125"_qs} << u"1/125"_qs;
    // The index before the space stays and the text after it is rewritten. The trailing s is
    // dropped, 300/10 becomes 30.0, and 10/25 becomes 1/2.5 because 25 / 10 is 2.5. The three
    // fractions with 65535 on top must come out as names; as numbers they would all read about 1.
    QTest::newRow("Nikon shutter texts")
        << u"Nikon"_qs << 4003L
        << QByteArray("Label:Shutter Speed\nCurrent:300/10\nChoice:3 65535/65534s\n"
                      "Choice:4 65535/65533s\nChoice:5 65535/65535s\nChoice:7 1/250s\n"
                      "Choice:12 300/10s\nChoice:13 10/25s\n")
        << QStringList{u"3 x250"_qs,  u"4 --"_qs,    u"5 Bulb"_qs,
                       u"7 1/250"_qs, u"12 30.0"_qs, u"13 1/2.5"_qs}
        << u"30.0"_qs;
    // 65535/65534 is about 1.00002 and would round to 1.0. A body without Choice lines gives an
    // empty list, not an error.
    QTest::newRow("Nikon current 1.0 reads x250")
        << u"Nikon"_qs << 4003L << QByteArray("Current:65535/65534\n") << QStringList{}
        << u"x250"_qs;
    QTest::newRow("Nikon exposure compensation")
        << u"Nikon"_qs << 4005L
        << QByteArray("Label:Exposure Compensation\nCurrent:0.6667\nChoice:4 -0.3333\n"
                      "Choice:5 0.0000\n")
        << QStringList{u"4 -0.3"_qs, u"5 0.0"_qs} << u"0.7"_qs;
    QTest::newRow("Nikon unknown current stays empty")
        << u"Nikon"_qs << 4002L << QByteArray("Current:unknown\nChoice:1 f/4\n")
        << QStringList{u"1 f/4"_qs} << QString(u""_qs);
}

void TestCommands::getterBrandFixups() {
    QFETCH(QString, brand);
    QFETCH(long, number);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, choice);
    QFETCH(QString, current);

    identifyAs(brand, brand + u" Test"_qs);
    m_box.box()->setRawReply(u"1003"_qs, propertyReply(body));
    Outcome<PropertyModel> outcome;
    GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(
        number, outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.result->choice(), choice);
    QCOMPARE(outcome.result->current(), current);
}

void TestCommands::eos1dNamesTheModeDial() {
    m_box.reset(u"canon-1d"_qs);
    identifyAs(u"Canon"_qs, u"Canon EOS 1D X Mark II"_qs);
    Outcome<PropertyModel> outcome;
    GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(
        4001, outcome.completion());
    QVERIFY(outcome.wait());
    // The message argument may be evaluated when the check passes too, so it tests the error
    // before reading its description.
    QVERIFY2(!outcome.error, qPrintable(outcome.error ? outcome.error->description : ""));
    QCOMPARE(m_box.box()->requestLog().at(0).content, QByteArray("autoexposuremodedial"));
    QVERIFY(!outcome.result->current().isEmpty());
}

void TestCommands::setterFillsTheIndex_data() {
    QTest::addColumn<long>("index");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("index") << 12L << QByteArray("shutterspeed=12");
    QTest::newRow("-1 sends the format unchanged") << -1L << QByteArray("shutterspeed=%@");
}

void TestCommands::setterFillsTheIndex() {
    QFETCH(long, index);
    QFETCH(QByteArray, content);
    Outcome<QString> outcome;
    SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
        5003, index, outcome.completion());
    QVERIFY(outcome.wait());
    const auto log = m_box.box()->requestLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].content, content);
    // The length counts the content after the index is filled in. Both rows happen to have 15
    // bytes, so the header is "1004,15" either way.
    QCOMPARE(log[0].header, ("1004," + QByteArray::number(content.size())).leftJustified(20, '\0'));
}

void TestCommands::setKeepsTheValue() {
    Outcome<PropertyModel> before;
    GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(4002,
                                                                               before.completion());
    QVERIFY(before.wait());
    QVERIFY(before.result->choice().size() > 2);
    const QString target = before.result->choice().at(2);
    // A choice is an index, a space and a text, as in "2 1/125". The index is cut from the text
    // and not taken from the list position, which need not match it.
    const long index = target.section(u' ', 0, 0).toLong();

    Outcome<QString> set;
    SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(5002, index,
                                                                                  set.completion());
    QVERIFY(set.wait());
    QVERIFY(!set.error);

    Outcome<PropertyModel> after;
    GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(4002,
                                                                               after.completion());
    QVERIFY(after.wait());
    // Section 1 onwards keeps everything after the first space, so a text with spaces of its own
    // stays whole.
    QCOMPARE(after.result->current(), target.section(u' ', 1));
}

void TestCommands::modeQuery() {
    m_box.box()->setRawReply(
        u"1040"_qs, propertyReply("expprogram=Av,shutterspeed=bulb,drivemode=Continuous High"));
    Outcome<ModelProperty> outcome;
    GetCameraModeSocketClient::sharedClient().getCameraMode(outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.result->expprogram(), u"Av"_qs);
    QCOMPARE(outcome.result->shutterspeed(), u"bulb"_qs);
    QCOMPARE(outcome.result->drivemode(), u"Continuous High"_qs);
    QCOMPARE(m_box.box()->requestLog().at(0).content,
             QByteArray("expprogram,shutterspeed,drivemode"));
}

// A core application is enough and provides the event loop. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
