/*
 * Drives the capture, card, burst and event commands against the simulated box and checks both
 * ends: what the completion receives, and what the box logged as the request. Each test hands an
 * Outcome's completion to a shared command object, waits for it and then reads result or error.
 * Some commands take their request from a table chosen by the stored camera identity, so that
 * identity must fit the box's personality. The box, the identity and the push download flag are
 * set again before each test, while other preferences, such as the burst number, are set by the
 * tests that need them.
 */
#include "LinkOutcome.h"
// Capture, card transfer, status and event commands against the simulated box.
#include "TestEnvironment.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "link/commands/CameraApertureSocketClient.h"
#include "link/commands/CameraBetteryLevelSocketClient.h"
#include "link/commands/CameraCanonISOSocketClient.h"
#include "link/commands/CameraExposureCompensationSocketClient.h"
#include "link/commands/CameraNikonAutoISOSocketClient.h"
#include "link/commands/CameraNikonISOSocketClient.h"
#include "link/commands/CameraSendCMDClient.h"
#include "link/commands/CameraShutterSpeedSocketClient.h"
#include "link/commands/DeleteCameraPhotoSocketClient.h"
#include "link/commands/GetCameraBurstNumberClient.h"
#include "link/commands/GetCameraEventSocketClient.h"
#include "link/commands/GetCameraListSocketClient.h"
#include "link/commands/GetCameraPhotoSocketClient.h"
#include "link/commands/SetCameraBurstNumberClient.h"
#include "link/commands/SetCametaSaveToSDCard.h"
#include "link/commands/TakePhotographSocketClient.h"
#include "link/commands/TriggerPhotographSocketClient.h"
#include "link/parse/BurstNumberParse.h"
#include "link/parse/CameraEventListParse.h"
#include "link/parse/CameraFileListParse.h"
#include "link/table/CameraConfigModel.h"
#include "wire/WireFormat.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Builds a raw reply for setRawReply(), with the length counted from the body so that the two
// agree. For "2002" and "busy" the header text is "2002,4,0".
QByteArray reply(const QByteArray& code, const QByteArray& body) {
    return WireFormat::encodeHeaderField(code + "," + QByteArray::number(body.size()) + ",0") +
           body;
}

// Names the getters so that a data row can choose one; runGetter() turns the choice into a call.
enum class Getter { Shutter, Aperture, CanonIso, NikonIso, NikonAutoIso, Compensation, Battery };

// The getters share a completion type but not a method name, hence the switch. It has no default,
// so a compiler can warn when a new Getter value is not handled.
void runGetter(Getter getter, Completion<PropertyModel> completion) {
    switch (getter) {
    case Getter::Shutter:
        return CameraShutterSpeedSocketClient::sharedClient().cameraShutterSpeed(completion);
    case Getter::Aperture:
        return CameraApertureSocketClient::sharedClient().cameraAperture(completion);
    case Getter::CanonIso:
        return CameraCanonISOSocketClient::sharedClient().cameraCanonISO(completion);
    case Getter::NikonIso:
        return CameraNikonISOSocketClient::sharedClient().cameraNikonISO(completion);
    case Getter::NikonAutoIso:
        return CameraNikonAutoISOSocketClient::sharedClient().cameraNikonAutoISO(completion);
    case Getter::Compensation:
        return CameraExposureCompensationSocketClient::sharedClient().cameraExposureCompensation(
            completion);
    case Getter::Battery:
        return CameraBetteryLevelSocketClient::sharedClient().cameraBetteryLevel(completion);
    }
}

} // namespace

// Lets Qt Test keep a Getter in a data column and fetch it again.
Q_DECLARE_METATYPE(Getter)

class TestCardCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void dedicatedGetters_data();
    void dedicatedGetters();
    void gettersFailWithoutTableEntry_data();
    void gettersFailWithoutTableEntry();
    void bareCodeSendsNoContent();
    void takePhotographAnswersText();
    void triggerCompletesOnGuiThread();
    void fileList_data();
    void fileList();
    void fetchAndDeleteCardFiles();
    void saveToCardSendsTableContent();
    void burstSetterDefaultsToTen();
    void burstQueryStoresValues();
    void burstQueryLeavesPreferencesOnError();
    void burstParse_data();
    void burstParse();
    void eventListParse_data();
    void eventListParse();
    void eventFetchDeliversNewFiles();
    void eventFetchWhileRunningIsDropped();
    void emptyEventStillMarksPushDownload();
    void eventErrorClearsRunningMark();

private:
    SimulatedBox m_box;
};

void TestCardCommands::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

// Runs before each data row. The Canon identity selects the Canon table for tests that set no
// other, and the flag starts false so that the event tests can see it being raised.
void TestCardCommands::init() {
    m_box.reset();
    identifyAs(u"Canon"_qs, u"Canon EOS 80D"_qs);
    RunFlags::sharedInstance().setIsPushDownloadImageList(false);
}

// Each row names the box's personality, the getter, the content the request must have, and the
// values to expect. The current value has its final form, while the choices keep the number in
// front, as in "0 bulb".
void TestCardCommands::dedicatedGetters_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("firstChoice");

    QTest::newRow("canon shutter keeps its order")
        << "canon" << Getter::Shutter << QByteArray("shutterspeed") << "1/125"
        << "0 bulb";
    QTest::newRow("canon aperture")
        << "canon" << Getter::Aperture << QByteArray("aperture") << "5.6"
        << "0 3.5";
    QTest::newRow("canon iso") << "canon" << Getter::CanonIso << QByteArray("iso") << "100"
                               << "0 Auto";
    // The battery level is just read, so its first choice is left empty, and the test then skips
    // that check.
    QTest::newRow("battery") << "canon" << Getter::Battery << QByteArray("batterylevel") << "75"
                             << QString();
    // Nikon: the current value is converted, the choices stay as sent.
    QTest::newRow("nikon shutter")
        << "nikon" << Getter::Shutter << QByteArray("shutterspeed") << "1/250"
        << "0 1/8000s";
    QTest::newRow("nikon iso") << "nikon" << Getter::NikonIso << QByteArray("iso") << "100"
                               << "0 50";
    // The content is "autoiso", separate from the "iso" of the row above, so the two Nikon getters
    // must not share a table entry.
    QTest::newRow("nikon auto iso")
        << "nikon" << Getter::NikonAutoIso << QByteArray("autoiso") << "ISO Off"
        << "0 On";
    QTest::newRow("nikon compensation")
        << "nikon" << Getter::Compensation << QByteArray("exposurecompensation") << "0.0"
        << "0 -3.0";
}

void TestCardCommands::dedicatedGetters() {
    QFETCH(QString, personality);
    QFETCH(Getter, getter);
    QFETCH(QByteArray, content);
    QFETCH(QString, current);
    QFETCH(QString, firstChoice);

    // Replaces the box state that init() set. For Nikon the stored identity has to change with it,
    // or the command would look in the Canon table.
    m_box.reset(personality);
    if (personality == u"nikon"_qs)
        identifyAs(u"Nikon"_qs, u"Nikon D750"_qs);
    Outcome<PropertyModel> outcome;
    runGetter(getter, outcome.completion());
    QVERIFY(outcome.wait());
    // The conditional keeps the message from reading an absent error when the getter succeeds.
    QVERIFY2(!outcome.error, qPrintable(outcome.error ? outcome.error->description : QString()));
    QCOMPARE(outcome.result->current(), current);
    if (!firstChoice.isEmpty())
        QCOMPARE(outcome.result->choice().value(0), firstChoice);
    const auto log = m_box.box()->requestLog();
    // A single request shows that the getter needs no further exchange with the box.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].content, content);
}

void TestCardCommands::gettersFailWithoutTableEntry_data() {
    QTest::addColumn<Getter>("getter");
    // A Canon table has no Nikon ISO entries.
    QTest::newRow("nikon iso") << Getter::NikonIso;
    QTest::newRow("nikon auto iso") << Getter::NikonAutoIso;
}

// Without a table entry there is nothing to send. The command must still call its completion, with
// an error and before it returns, or the caller would wait in vain.
void TestCardCommands::gettersFailWithoutTableEntry() {
    QFETCH(Getter, getter);
    Outcome<PropertyModel> outcome;
    runGetter(getter, outcome.completion());
    QVERIFY(outcome.done); // at once, without the network
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->description, u"Not Suppert"_qs);
    QVERIFY(m_box.box()->requestLog().isEmpty());
}

// The given number goes out directly as the command code, with length 0 and nothing after the
// header.
void TestCardCommands::bareCodeSendsNoContent() {
    Outcome<QByteArray> start;
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(1032, start.completion());
    QVERIFY(start.wait());
    QVERIFY(!start.error);
    QVERIFY(!start.result); // the box's "OK" is not passed on
    const auto log = m_box.box()->requestLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].header, WireFormat::encodeHeaderField("1032,0"));
    QVERIFY(log[0].content.isEmpty());

    // Ending a bulb exposure that never started is the box's error.
    Outcome<QByteArray> stop;
    // This one succeeds, because the 1032 above started an exposure that it can end. The repeat
    // below finds none running and gets the box's 2002.
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(1033, stop.completion());
    QVERIFY(stop.wait());
    QVERIFY(!stop.error);
    Outcome<QByteArray> again;
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(1033, again.completion());
    QVERIFY(again.wait());
    QVERIFY(again.error);
    QCOMPARE(again.error->code, 2002);
}

// The mode travels as content in decimal text, so mode 0 is the single byte "0" and the header
// gives length 1. The box's answer text is passed on as the result.
void TestCardCommands::takePhotographAnswersText() {
    Outcome<QString> outcome;
    TakePhotographSocketClient::sharedClient().takePhotographWithMode(0, outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.onGuiThread());
    QVERIFY(!outcome.error);
    QCOMPARE(*outcome.result, u"Capture OK"_qs);
    const auto log = m_box.box()->requestLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].header, WireFormat::encodeHeaderField("1006,1"));
    QCOMPARE(log[0].content, QByteArray("0"));
}

// Success means neither error nor result here, unlike takePhotographAnswersText(), so a caller
// must test the error and not look for a text.
void TestCardCommands::triggerCompletesOnGuiThread() {
    Outcome<QString> ok;
    TriggerPhotographSocketClient::sharedClient().takePhotographWithMode(1, ok.completion());
    QVERIFY(ok.wait());
    QVERIFY(ok.onGuiThread());
    QVERIFY(!ok.error);
    QVERIFY(!ok.result);
    // value(0) gives an empty entry when nothing was logged, so a missing request fails the
    // comparison and does not stop the program.
    QCOMPARE(m_box.box()->requestLog().value(0).header, WireFormat::encodeHeaderField("1036,1"));
    QCOMPARE(m_box.box()->requestLog().value(0).content, QByteArray("1"));

    // The reply has no body, so the description checked below comes from the client and not from
    // the box.
    m_box.box()->setRawReply(u"1036"_qs, reply("2003", {}));
    Outcome<QString> refused;
    TriggerPhotographSocketClient::sharedClient().takePhotographWithMode(1, refused.completion());
    QVERIFY(refused.wait());
    QVERIFY(refused.onGuiThread());
    QVERIFY(refused.error);
    QCOMPARE(refused.error->code, 2003);
    QCOMPARE(refused.error->description, u"Command Not Support"_qs);
}

// A reply without any path leaves the result absent, not empty, and it is no error either. The
// final line break adds no empty path.
void TestCardCommands::fileList_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hasList");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("empty") << QByteArray() << false << QStringList();
    QTest::newRow("blank lines only") << QByteArray(" \n\n") << false << QStringList();
    QTest::newRow("three lines and a line break")
        << QByteArray("/DCIM/A.JPG\n/DCIM/B.CR2\n/DCIM/C.JPG\n") << true
        << QStringList{"/DCIM/A.JPG", "/DCIM/B.CR2", "/DCIM/C.JPG"};
    // The key and comma in front of a path are kept: this command does not split entries, unlike
    // the event list.
    QTest::newRow("entries with keys") << QByteArray("12,/DCIM/A.JPG\n13,/DCIM/B.JPG") << true
                                       << QStringList{"12,/DCIM/A.JPG", "13,/DCIM/B.JPG"};
}

void TestCardCommands::fileList() {
    QFETCH(QByteArray, body);
    QFETCH(bool, hasList);
    QFETCH(QStringList, paths);

    m_box.box()->setRawReply(u"1038"_qs, reply("2001", body));
    Outcome<QStringList> outcome;
    GetCameraListSocketClient::sharedClient().getCameraList(outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.result.has_value(), hasList);
    if (hasList)
        QCOMPARE(*outcome.result, paths);
    QCOMPARE(m_box.box()->requestLog().value(0).header, WireFormat::encodeHeaderField("1038,0"));
}

void TestCardCommands::fetchAndDeleteCardFiles() {
    Outcome<QStringList> list;
    GetCameraListSocketClient::sharedClient().getCameraList(list.completion());
    QVERIFY(list.wait());
    // Two files are needed at least: after one is deleted, a list must remain, since an empty
    // reply would give no result to compare.
    QVERIFY(list.result && list.result->size() >= 2);
    const QString first = list.result->first();

    // Both codes take the same path and return a JPEG. The width tells them apart: more than 1000
    // pixels for the full file, not more for the thumbnail.
    for (const long code :
         {GetCameraPhotoSocketClient::kThumbnailCode, GetCameraPhotoSocketClient::kFullFileCode}) {
        Outcome<QByteArray> photo;
        GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(code, first,
                                                                            photo.completion());
        QVERIFY(photo.wait());
        QVERIFY(!photo.error);
        const QImage image = QImage::fromData(*photo.result, "JPEG");
        QVERIFY(!image.isNull());
        QCOMPARE(image.width() > 1000, code == GetCameraPhotoSocketClient::kFullFileCode);
        QCOMPARE(m_box.box()->requestLog().last().content, first.toLatin1());
    }

    Outcome<QByteArray> deleted;
    DeleteCameraPhotoSocketClient::sharedClient().deleteCameraPhoto(
        DeleteCameraPhotoSocketClient::kDeleteCode, first, deleted.completion());
    QVERIFY(deleted.wait());
    QVERIFY(!deleted.error);
    Outcome<QStringList> after;
    GetCameraListSocketClient::sharedClient().getCameraList(after.completion());
    QVERIFY(after.wait());
    // Comparing the size as well as the missing path shows that exactly one file went away.
    QCOMPARE(after.result->size(), list.result->size() - 1);
    QVERIFY(!after.result->contains(first));

    Outcome<QByteArray> gone;
    // Asking for the deleted path again must fail at the box with 2002, which shows that the file
    // is gone and not merely unlisted.
    GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(1013, first,
                                                                        gone.completion());
    QVERIFY(gone.wait());
    QVERIFY(gone.error);
    QCOMPARE(gone.error->code, 2002);
}

// The 5015 passed in is not the code on the wire: the request goes out as 1004 with the content
// found for it. "capturetarget=card" has 13 + 1 + 4 = 18 bytes, the length in the header.
void TestCardCommands::saveToCardSendsTableContent() {
    Outcome<QByteArray> outcome;
    SetCametaSaveToSDCard::sharedClient().setCametaSaveToSDCardCMD(5015, outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    const auto log = m_box.box()->requestLog();
    QCOMPARE(log.value(0).header, WireFormat::encodeHeaderField("1004,18"));
    QCOMPARE(log.value(0).content, QByteArray("capturetarget=card"));
}

void TestCardCommands::burstSetterDefaultsToTen() {
    // A stored 3 differs from the default, so the 10 below cannot come from the preferences.
    ZUNODefaults::setBurstNumber(3);
    Outcome<QByteArray> outcome;
    // A count of -1 stands for "not given" and is sent as 10. The number is stored once the camera
    // has accepted it.
    SetCameraBurstNumberClient::sharedClient().setCametaBurstNumber(5020, -1, outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    QCOMPARE(m_box.box()->requestLog().value(0).content, QByteArray("burstnumber=10"));
    QCOMPARE(ZUNODefaults::burstNumber(), std::optional<qint64>(10));

    // Refused by the camera: nothing stored.
    Outcome<QByteArray> refused;
    // 500 lies above the top of 100 that the camera reports further down, so it is refused and the
    // stored 10 must survive.
    SetCameraBurstNumberClient::sharedClient().setCametaBurstNumber(5020, 500,
                                                                    refused.completion());
    QVERIFY(refused.wait());
    QVERIFY(refused.error);
    QCOMPARE(ZUNODefaults::burstNumber(), std::optional<qint64>(10));

    // The camera reports back what was set.
    Outcome<QByteArray> set;
    SetCameraBurstNumberClient::sharedClient().setCametaBurstNumber(5020, 25, set.completion());
    QVERIFY(set.wait());
    // Clears the stored number, so the 25 found afterwards must have come from the query.
    ZUNODefaults::setBurstNumber(QVariant());
    Outcome<QByteArray> query;
    GetCameraBurstNumberClient::sharedClient().getCameraBurstNumber(query.completion());
    QVERIFY(query.wait());
    QVERIFY(!query.error);
    QCOMPARE(ZUNODefaults::burstNumber(), std::optional<qint64>(25));
    QCOMPARE(ZUNODefaults::burstTop(), std::optional<qint64>(100));
    QCOMPARE(ZUNODefaults::burstBottom(), std::optional<qint64>(1));
}

void TestCardCommands::burstQueryStoresValues() {
    m_box.box()->setRawReply(u"1003"_qs,
                             reply("2001", "Label:Burst\nCurrent:5\nBottom:1\nTop:99\n"));
    Outcome<QByteArray> outcome;
    GetCameraBurstNumberClient::sharedClient().getCameraBurstNumber(outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    // The query hands its values over through the preferences alone; the completion only says that
    // it is done.
    QVERIFY(!outcome.result);
    QCOMPARE(m_box.box()->requestLog().value(0).content, QByteArray("burstnumber"));
    QCOMPARE(ZUNODefaults::burstNumber(), std::optional<qint64>(5));
    QCOMPARE(ZUNODefaults::burstBottom(), std::optional<qint64>(1));
    QCOMPARE(ZUNODefaults::burstTop(), std::optional<qint64>(99));
}

void TestCardCommands::burstQueryLeavesPreferencesOnError() {
    ZUNODefaults::setBurstNumber(7);
    // The error reply carries a line that would parse as 5. The stored 7 must stay, so the body of
    // an error must not be read as values.
    m_box.box()->setRawReply(u"1003"_qs, reply("2002", "Current:5"));
    Outcome<QByteArray> outcome;
    GetCameraBurstNumberClient::sharedClient().getCameraBurstNumber(outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.error);
    QCOMPARE(ZUNODefaults::burstNumber(), std::optional<qint64>(7));

    identifyAs(u"Unknown"_qs, u"Unknown"_qs); // no table
    Outcome<QByteArray> missing;
    // With no table for the camera the completion is called before the method returns, so the test
    // checks done without waiting.
    GetCameraBurstNumberClient::sharedClient().getCameraBurstNumber(missing.completion());
    QVERIFY(missing.done);
    QCOMPARE(missing.error->description, u"Not Suppert"_qs);
}

void TestCardCommands::burstParse_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<BurstNumberParse::Values>("values");

    // Values holds the current number, the bottom and the top, in that order.
    QTest::newRow("mixed case names")
        << QByteArray("Current:5\nBottom:1\nTop:99") << BurstNumberParse::Values{5, 1, 99};
    // Names match in any case, so "TOP" is found. The fields that no line mentions stay absent, so
    // they can be told from 0.
    QTest::newRow("other lines ignored")
        << QByteArray("Label:Burst Number\nType:RANGE\nTOP:12\nnothing here\n")
        << BurstNumberParse::Values{std::nullopt, std::nullopt, 12};
    QTest::newRow("empty") << QByteArray() << BurstNumberParse::Values{};
    // A known name whose value has no digits gives 0, not an absent value.
    QTest::newRow("value without digits")
        << QByteArray("current:many") << BurstNumberParse::Values{0, std::nullopt, std::nullopt};
}

void TestCardCommands::burstParse() {
    QFETCH(QByteArray, body);
    QFETCH(BurstNumberParse::Values, values);
    QCOMPARE(BurstNumberParse::parse(body), values);
}

// A line counts with two or three comma-separated fields. The first is dropped and the rest is
// kept as one entry.
void TestCardCommands::eventListParse_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("two fields")
        << QByteArray("1,/DCIM/100CANON/IMG_0001.JPG\n1,/DCIM/100CANON/IMG_0002.CR2")
        << QStringList{"/DCIM/100CANON/IMG_0001.JPG", "/DCIM/100CANON/IMG_0002.CR2"};
    // The two remaining fields are joined again with their comma, so "a,b,c" gives one entry and
    // not two.
    QTest::newRow("three fields keep their comma") << QByteArray("a,b,c") << QStringList{"b,c"};
    QTest::newRow("one and four fields dropped")
        << QByteArray("single\n1,2,3,4\n1,/DCIM/X.JPG\n") << QStringList{"/DCIM/X.JPG"};
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void TestCardCommands::eventListParse() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, entries);
    QCOMPARE(CameraEventListParse::parse(body), entries);
}

void TestCardCommands::eventFetchDeliversNewFiles() {
    // The test moves the box's clock by hand, so the arrival of the new file does not depend on
    // real time.
    m_box.box()->clock().setManual(true);
    Outcome<QString> shot;
    TriggerPhotographSocketClient::sharedClient().takePhotographWithMode(0, shot.completion());
    QVERIFY(shot.wait());
    // Gives the box two seconds to finish the shot; the event list is asked for after that, so the
    // new file can be in it.
    m_box.box()->clock().advance(2000);

    Outcome<QStringList> events;
    GetCameraEventSocketClient::sharedClient().getCameraEvent(events.completion());
    QVERIFY(events.wait());
    QVERIFY(events.onGuiThread());
    QVERIFY(!events.error);
    QCOMPARE(events.result->size(), 1);
    QVERIFY(events.result->first().endsWith(u"/DCIM/100CANON/IMG_0004.JPG"_qs));
    QVERIFY(RunFlags::sharedInstance().isPushDownloadImageList());
    // The running mark must be gone by the time the caller has its answer, or a fetch started from
    // there would be dropped.
    QVERIFY(!GetCameraEventSocketClient::sharedClient().isRunningAPI());
    QCOMPARE(m_box.box()->requestLog().last().header, WireFormat::encodeHeaderField("1027,0"));
}

void TestCardCommands::eventFetchWhileRunningIsDropped() {
    // Every reply byte 30 ms apart keeps the first fetch in flight.
    QVERIFY(m_box.box()->addFault(u"1027=drip:30"_qs, true));
    Outcome<QStringList> first;
    Outcome<QStringList> second;
    GetCameraEventSocketClient::sharedClient().getCameraEvent(first.completion());
    // The mark is set before getCameraEvent() returns, which is what lets the call on the next
    // line be recognised as a second one.
    QVERIFY(GetCameraEventSocketClient::sharedClient().isRunningAPI());
    GetCameraEventSocketClient::sharedClient().getCameraEvent(second.completion());
    QVERIFY(first.wait());
    // A second fetch would have reached the box before the probe.
    QVERIFY(drainLink());
    // A dropped fetch gets no completion at all, not even an error, so a caller must not wait for
    // one.
    QCOMPARE(second.calls.load(), 0);
    QCOMPARE(first.calls.load(), 1);
    // The two entries are the first fetch and the probe sent by drainLink(). The dropped fetch
    // would have made it three.
    QCOMPARE(m_box.box()->requestLog().size(), 2);

    // Once done, the next fetch goes out.
    Outcome<QStringList> third;
    GetCameraEventSocketClient::sharedClient().getCameraEvent(third.completion());
    QVERIFY(third.wait());
    QCOMPARE(m_box.box()->requestLog().size(), 3);
}

// An empty event reply gives an empty list, where the file list command gives no result. The flag
// reports a successful fetch and not that files were found.
void TestCardCommands::emptyEventStillMarksPushDownload() {
    m_box.box()->setRawReply(u"1027"_qs, reply("2001", {}));
    Outcome<QStringList> outcome;
    GetCameraEventSocketClient::sharedClient().getCameraEvent(outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(!outcome.error);
    QVERIFY(outcome.result && outcome.result->isEmpty());
    QVERIFY(RunFlags::sharedInstance().isPushDownloadImageList());
}

// After an error the running mark must be cleared too, or later fetches would be dropped for good.
// The push download flag keeps the false that init() gave it.
void TestCardCommands::eventErrorClearsRunningMark() {
    m_box.box()->setRawReply(u"1027"_qs, reply("2002", "busy"));
    Outcome<QStringList> outcome;
    GetCameraEventSocketClient::sharedClient().getCameraEvent(outcome.completion());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.onGuiThread());
    QCOMPARE(outcome.error->description, u"busy"_qs);
    QVERIFY(!GetCameraEventSocketClient::sharedClient().isRunningAPI());
    QVERIFY(!RunFlags::sharedInstance().isPushDownloadImageList());
}

QTEST_GUILESS_MAIN(TestCardCommands)
#include "tst_cardcommands.moc"
