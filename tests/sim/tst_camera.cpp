// The camera behind the box: identity per personality, property state, the
// shooting-mode reply, through real loopback TCP.
#include "BoxFixture.h"

#include <QTest>

// Sends requests to a simulated camera and checks the replies as a client would receive them. One
// box serves the whole class and is reset before each test and data row, so a test only states the
// settings it needs on top of the reset state. A request is a numeric code with a content string:
// 1003 reads a property and 1004 sets it, and most tests chain the two to see whether a change was
// kept. A reply code of 2001 means success, 2002 a refused value and 2003 something the camera
// does not support.
class TestCamera : public QObject {
    Q_OBJECT

private slots:
    // A failing QVERIFY here makes Qt Test skip all the test functions, so no test runs against a
    // box that did not start.
    void initTestCase() { QVERIFY(m_box.start()); }
    // Qt Test calls this before each data row too, not just before each function, so rows of one
    // table cannot build on each other's settings.
    void init() { m_box.reset(); }

    void detection_data();
    void detection();
    void noCameraSupportsNothing();
    void summary_data();
    void summary();
    void summarySerialFollowsSeed();
    void setKeepsState_data();
    void setKeepsState();
    void setRejected_data();
    void setRejected();
    void valueSpellings();
    void shootingMode_data();
    void shootingMode();
    void programPropertyOfEos1D();
    void nikonAutomaticIso();
    void rangedProperties();
    void manualFocusDriveMovesLens_data();
    void manualFocusDriveMovesLens();
    void autofocusDrive();
    void zoomPosition_data();
    void zoomPosition();
    void batteryLevel();

private:
    // Hands the result back instead of checking it here, because a QVERIFY inside a helper would
    // only leave the helper and let the test go on with the wrong camera.
    bool usePersonality(const QString& name) { return m_box.box()->setPersonality(name); }
    RawReply get(const QByteArray& name) { return m_box.ask("1003", name); }
    RawReply set(const QByteArray& content) { return m_box.ask("1004", content); }
    // The camera's index of a choice value, from its get reply.
    int indexOf(const QByteArray& property, const QString& value);

    // Shared by all tests of the class, so what a test changes stays in the box until the next
    // reset.
    BoxFixture m_box;
};

// Fetches the choice list anew on each call, so the index fits the personality and settings in
// force at that moment. A set request takes this index and not the value text, which is why the
// tests can name values such as 1/500 without fixing their position in the list.
int TestCamera::indexOf(const QByteArray& property, const QString& value) {
    for (const QString& entry : get(property).values(QStringLiteral("Choice"))) {
        // Only the first blank separates index from value. Values may hold blanks themselves: an
        // entry made of an index and "Continuous High" must give back both words.
        const qsizetype blank = entry.indexOf(u' ');
        if (entry.mid(blank + 1) == value)
            return entry.left(blank).toInt();
    }
    // No real choice has a negative index, so callers check for >= 0 before they build a set
    // request. Without that check a misspelt value would be sent as -1 and fail further away from
    // its cause.
    return -1;
}

// Each row holds the complete reply text, line breaks included. The model line differs by
// personality: canon-summary leaves out the word Canon and unnamed gives a bare model number,
// while the property line is the same for all but nikon-d90.
void TestCamera::detection_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("body");
    const QString all = QStringLiteral(
        "Property:expprogram=1,aperture=1,shutterspeed=1,iso=1,exposurecompensation=1,"
        "meteringmode=1,drivemode=1,whitebalance=1,imageformat=1\n");
    const QString both = QStringLiteral("Function:bulb_func=1,movie_func=1\n");
    QTest::newRow("canon") << "canon"
                           << "Model:Canon EOS 80D\n" + all + both;
    QTest::newRow("canon-1d") << "canon-1d"
                              << "Model:Canon EOS 1D X Mark II\n" + all + both;
    QTest::newRow("canon-summary") << "canon-summary"
                                   << "Model:EOS 80D\n" + all + both;
    QTest::newRow("nikon") << "nikon"
                           << "Model:Nikon D750\n" + all + both;
    // This body has no settable exposure program and no movie function, so one flag in each line
    // turns to 0. The replacement works on a copy, since QString::replace changes the string it is
    // called on and the rows share the same text.
    QTest::newRow("nikon-d90") << "nikon-d90"
                               << "Model:Nikon D90\n" +
                                      QString(all).replace("expprogram=1", "expprogram=0") +
                                      "Function:bulb_func=1,movie_func=0\n";
    QTest::newRow("unnamed") << "unnamed"
                             << "Model:D5300\n" + all + both;
}

void TestCamera::detection() {
    QFETCH(QString, personality);
    QFETCH(QString, body);
    QVERIFY(usePersonality(personality));
    // The request content may be 0 or 1 and must not change the answer. Asking twice also shows
    // that a first detection leaves nothing behind that alters the second.
    for (const QByteArray& flag : {QByteArray("0"), QByteArray("1")}) {
        const RawReply reply = m_box.ask("1001", flag);
        QCOMPARE(reply.code(), QStringLiteral("2001"));
        QCOMPARE(reply.text(), body);
        // The size field counts bytes and QString::size counts UTF-16 units. The two agree because
        // the expected texts are plain ASCII.
        QCOMPARE(reply.size(), QString::number(body.size()));
    }
}

// Without a camera, requests of quite different kinds must fail alike: code 2003, an empty body
// and a size of 0. The contents would be acceptable in form with a camera attached, so the missing
// camera is what decides the reply.
void TestCamera::noCameraSupportsNothing() {
    QVERIFY(usePersonality(QStringLiteral("nocamera")));
    const QList<QPair<QByteArray, QByteArray>> requests = {
        {"1001", "0"},
        {"1002", ""},
        {"1003", "shutterspeed"},
        {"1004", "shutterspeed=3"},
        {"1003", "batterylevel"},
        {"1040", "expprogram,shutterspeed,drivemode"},
        {"1020", "zoomposition=1,1"}};
    for (const auto& [code, content] : requests) {
        const RawReply reply = m_box.ask(code, content);
        QCOMPARE(reply.code(), QStringLiteral("2003"));
        QCOMPARE(reply.body(), QByteArray());
        QCOMPARE(reply.size(), QStringLiteral("0"));
    }
}

// The manufacturer is a line of its own here, so the model can be shorter than in the detection
// reply: nikon is "Nikon D750" there and "D750" here. For the unnamed personality this reply is
// the one that reveals the brand.
void TestCamera::summary_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("model");
    QTest::newRow("canon") << "canon"
                           << "Canon Inc."
                           << "Canon EOS 80D";
    QTest::newRow("canon-summary") << "canon-summary"
                                   << "Canon Inc."
                                   << "EOS 80D";
    QTest::newRow("nikon") << "nikon"
                           << "Nikon Corporation"
                           << "D750";
    QTest::newRow("unnamed") << "unnamed"
                             << "Nikon Corporation"
                             << "D5300";
}

void TestCamera::summary() {
    QFETCH(QString, personality);
    QFETCH(QString, manufacturer);
    QFETCH(QString, model);
    QVERIFY(usePersonality(personality));
    const RawReply reply = m_box.ask("1002");
    QCOMPARE(reply.code(), QStringLiteral("2001"));
    // The first two lines are compared by position, the later ones only searched for.
    // QStringList::value gives an empty string for a missing line, so a short reply fails the
    // comparison instead of stopping the program.
    const QStringList lines = reply.text().split(u'\n');
    QCOMPARE(lines.value(0), "Manufacturer: " + manufacturer);
    QCOMPARE(lines.value(1), "Model: " + model);
    QVERIFY(reply.text().contains(QStringLiteral("  Serial Number: ")));
    QVERIFY(reply.text().contains(QStringLiteral("Device Capabilities:")));
}

// The serial number must depend on the seed alone: seed 7 gives one number, seed 8 another, and
// going back to 7 gives the first again. A number drawn afresh at each call would pass the middle
// check but not the last.
void TestCamera::summarySerialFollowsSeed() {
    const auto serial = [this] {
        // The key starts with two blanks because the summary indents this line, and the field name
        // is matched with its indentation. Trimming then removes the blank after the colon, which
        // would otherwise count towards the 12 characters.
        return m_box.ask("1002").value(QStringLiteral("  Serial Number")).trimmed();
    };
    m_box.box()->setSeed(7);
    const QString first = serial();
    QCOMPARE(first.size(), 12);
    m_box.box()->setSeed(8);
    QVERIFY(serial() != first);
    m_box.box()->setSeed(7);
    QCOMPARE(serial(), first);
}

// The value column is the spelling in the choice list, the current column the spelling read back
// after the set. They differ for the Nikon shutter speed: the choice "10/25s" is reported as
// "10/25", without the final s.
void TestCamera::setKeepsState_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("current");
    QTest::newRow("canon shutter") << "canon" << QByteArray("shutterspeed") << "1/500"
                                   << "1/500";
    QTest::newRow("canon aperture") << "canon" << QByteArray("aperture") << "11"
                                    << "11";
    QTest::newRow("canon iso") << "canon" << QByteArray("iso") << "Auto"
                               << "Auto";
    QTest::newRow("canon ec") << "canon" << QByteArray("exposurecompensation") << "-0.7"
                              << "-0.7";
    QTest::newRow("canon quality") << "canon" << QByteArray("imageformat") << "RAW"
                                   << "RAW";
    QTest::newRow("nikon shutter") << "nikon" << QByteArray("shutterspeed") << "10/25s"
                                   << "10/25";
    QTest::newRow("nikon aperture") << "nikon" << QByteArray("f-number") << "f/16"
                                    << "f/16";
    QTest::newRow("nikon iso") << "nikon" << QByteArray("iso") << "3200"
                               << "3200";
    QTest::newRow("nikon ec") << "nikon" << QByteArray("exposurecompensation") << "0.6667"
                              << "0.6667";
    QTest::newRow("nikon wb") << "nikon" << QByteArray("whitebalance") << "Shade"
                              << "Shade";
}

// Goes once round the cycle: look up the index, set it, read the property again. The final read is
// a separate request, so it shows that the box kept the value and did not merely accept it.
void TestCamera::setKeepsState() {
    QFETCH(QString, personality);
    QFETCH(QByteArray, property);
    QFETCH(QString, value);
    QFETCH(QString, current);
    QVERIFY(usePersonality(personality));
    const int index = indexOf(property, value);
    QVERIFY(index >= 0);
    // The value must differ from the one in force before the set. If a row named the default, the
    // last comparison would hold even when the set did nothing.
    QVERIFY(get(property).value(QStringLiteral("Current")) != current);

    const RawReply reply = set(property + '=' + QByteArray::number(index));
    QCOMPARE(reply.code(), QStringLiteral("2001"));
    QCOMPARE(reply.text(), QStringLiteral("OK"));
    QCOMPARE(get(property).value(QStringLiteral("Current")), current);
}

// The code tells two kinds of refusal apart. A property that can be set but gets a bad value
// answers 2002; one that is read-only or unknown to this camera answers 2003, even if the value
// looks fine.
void TestCamera::setRejected_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("code");
    QTest::newRow("index not offered") << "canon" << QByteArray("shutterspeed=999") << "2002";
    QTest::newRow("negative index") << "canon" << QByteArray("shutterspeed=-1") << "2002";
    QTest::newRow("placeholder left in") << "canon" << QByteArray("shutterspeed=%@") << "2002";
    QTest::newRow("no value") << "canon" << QByteArray("shutterspeed") << "2002";
    QTest::newRow("below range") << "canon" << QByteArray("burstnumber=0") << "2002";
    // The focus range ends at 1000, so 1001 is the first value beyond it. In the same way 0 lies
    // just under the lowest burst number, 1.
    QTest::newRow("above range") << "nikon" << QByteArray("focusposition=1001") << "2002";
    QTest::newRow("read-only") << "canon" << QByteArray("focusmode=1") << "2003";
    QTest::newRow("read-only dial") << "nikon-d90" << QByteArray("expprogram=1") << "2003";
    QTest::newRow("battery") << "nikon" << QByteArray("batterylevel=50") << "2003";
    // The name f-number belongs to the Nikon personality; Canon calls the same setting aperture.
    // Property names are therefore checked against the current camera.
    QTest::newRow("unknown property") << "canon" << QByteArray("f-number=1") << "2003";
}

void TestCamera::setRejected() {
    QFETCH(QString, personality);
    QFETCH(QByteArray, content);
    QFETCH(QString, code);
    QVERIFY(usePersonality(personality));
    const QByteArray property = content.left(content.indexOf('='));
    // Keeps the whole reply body, not just the current value, so that a refused set which
    // disturbed the choice list would be noticed as well.
    const QByteArray before = get(property).body();

    const RawReply reply = set(content);
    QCOMPARE(reply.code(), code);
    // A refused value comes with a message that names the property, while an unsupported request
    // has no body at all.
    if (code == u"2002")
        QVERIFY2(reply.text().contains(QString::fromLatin1(property)), qPrintable(reply.text()));
    else
        QCOMPARE(reply.body(), QByteArray());
    QCOMPARE(get(property).body(), before);
}

void TestCamera::valueSpellings() {
    // Canon lists shutter speeds slowest first (the app reverses them);
    // choice indices count 0, 1, 2, ... in reply order.
    const QStringList canon = get("shutterspeed").values(QStringLiteral("Choice"));
    QCOMPARE(canon.value(0), QStringLiteral("0 bulb"));
    QCOMPARE(canon.value(1), QStringLiteral("1 time"));
    QCOMPARE(canon.value(2), QStringLiteral("2 30\""));
    // The last index must be one less than the number of choices, which together with the first
    // three entries ties the numbering to the reply order.
    QCOMPARE(canon.last(), QStringLiteral("%1 1/8000").arg(canon.size() - 1));

    QVERIFY(usePersonality(QStringLiteral("nikon")));
    const RawReply nikon = get("shutterspeed");
    const QStringList choices = nikon.values(QStringLiteral("Choice"));
    QCOMPARE(choices.value(0), QStringLiteral("0 1/8000s"));
    // Nikon entries are numbered from 0 without gaps, and each ends in s. The blank after the
    // number matters: without it, index 1 would also accept an entry that starts with 10.
    for (qsizetype i = 0; i < choices.size(); ++i) {
        QVERIFY(choices[i].startsWith(QString::number(i) + u' '));
        QVERIFY(choices[i].endsWith(u's'));
    }
    for (const char* special : {"65535/65535s", "65535/65534s", "65535/65533s", "300/10s"})
        QVERIFY2(indexOf("shutterspeed", QString::fromLatin1(special)) >= 0, special);
    // The current value comes without the final s of the choices, so it cannot be looked up in the
    // list as it stands.
    QCOMPARE(nikon.value(QStringLiteral("Current")), QStringLiteral("1/250"));
    // Takes three entries around zero: index 9 is 0.0000, with one third of a stop on either side,
    // written with four decimals. Unlike Canon's "+0.7", positive values carry no sign.
    QCOMPARE(get("exposurecompensation").values(QStringLiteral("Choice")).mid(8, 3),
             QStringList({"8 -0.3333", "9 0.0000", "10 0.3333"}));
}

// The sets column is applied from left to right before the query, and each item names a value by
// its text. Exposure program properties differ by camera (autoexposuremode, autoexposuremodedial,
// expprogram), yet the reply calls all of them expprogram.
void TestCamera::shootingMode_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QStringList>("sets"); // "property=value text"
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("reply");
    const QByteArray all("expprogram,shutterspeed,drivemode");
    QTest::newRow("canon default")
        << "canon" << QStringList() << all << "expprogram=M,shutterspeed=1/125,drivemode=Single";
    // Choosing the Bulb program also changes the reported shutter speed to bulb, although no item
    // sets the speed.
    QTest::newRow("canon bulb program") << "canon" << QStringList{"autoexposuremode=Bulb"} << all
                                        << "expprogram=Bulb,shutterspeed=bulb,drivemode=Single";
    // Leaving Bulb brings back 1/125, the speed in force before it. The order of the two items is
    // the point of the row.
    QTest::newRow("canon bulb program left")
        << "canon" << QStringList{"autoexposuremode=Bulb", "autoexposuremode=Av"} << all
        << "expprogram=Av,shutterspeed=1/125,drivemode=Single";
    QTest::newRow("canon time, continuous")
        << "canon" << QStringList{"shutterspeed=time", "drivemode=Continuous High"} << all
        << "expprogram=M,shutterspeed=time,drivemode=Continuous High";
    QTest::newRow("canon-1d dial") << "canon-1d" << QStringList{"autoexposuremodedial=Tv"} << all
                                   << "expprogram=Tv,shutterspeed=1/125,drivemode=Single";
    QTest::newRow("nikon default") << "nikon" << QStringList() << all
                                   << "expprogram=M,shutterspeed=1/250,drivemode=Single Shot";
    QTest::newRow("nikon bulb, burst")
        << "nikon" << QStringList{"shutterspeed=65535/65535s", "stillcapturemode=Burst"} << all
        << "expprogram=M,shutterspeed=65535/65535,drivemode=Burst";
    QTest::newRow("nikon aperture priority")
        << "nikon" << QStringList{"expprogram=A", "shutterspeed=300/10s"} << all
        << "expprogram=A,shutterspeed=300/10,drivemode=Single Shot";
    QTest::newRow("names in asked order")
        << "nikon" << QStringList() << QByteArray("drivemode,expprogram")
        << "drivemode=Single Shot,expprogram=M";
    // An unknown name does not spoil the request: it is answered as unknown in its place and the
    // other names still get their values.
    QTest::newRow("unknown name") << "canon" << QStringList() << QByteArray("expprogram,flash")
                                  << "expprogram=M,flash=unknown";
}

void TestCamera::shootingMode() {
    QFETCH(QString, personality);
    QFETCH(QStringList, sets);
    QFETCH(QByteArray, query);
    QFETCH(QString, reply);
    QVERIFY(usePersonality(personality));
    // The index is looked up right before each set and not for all items in advance, so an earlier
    // item may change the list that a later one picks from.
    for (const QString& item : sets) {
        const QByteArray property = item.section(u'=', 0, 0).toLatin1();
        // Takes all that follows the first equals sign as the value, so the text reaches the
        // lookup unshortened.
        const int index = indexOf(property, item.section(u'=', 1));
        QVERIFY2(index >= 0, qPrintable(item));
        QCOMPARE(set(property + '=' + QByteArray::number(index)).code(), QStringLiteral("2001"));
    }
    const RawReply answer = m_box.ask("1040", query);
    QCOMPARE(answer.code(), QStringLiteral("2001"));
    QCOMPARE(answer.text(), reply);
}

// The same setting has two names: autoexposuremode on most Canon bodies here and
// autoexposuremodedial on the 1D. Each camera must refuse the other's name with 2003, for reading
// as well as setting, so a client can tell by the code which one to use.
void TestCamera::programPropertyOfEos1D() {
    QCOMPARE(get("autoexposuremode").code(), QStringLiteral("2001"));
    QCOMPARE(get("autoexposuremodedial").code(), QStringLiteral("2003"));

    QVERIFY(usePersonality(QStringLiteral("canon-1d")));
    QCOMPARE(get("autoexposuremode").code(), QStringLiteral("2003"));
    QCOMPARE(set("autoexposuremode=0").code(), QStringLiteral("2003"));
    const RawReply dial = get("autoexposuremodedial");
    QCOMPARE(dial.code(), QStringLiteral("2001"));
    QCOMPARE(dial.value(QStringLiteral("Current")), QStringLiteral("M"));
    QCOMPARE(set("autoexposuremodedial=0").code(), QStringLiteral("2001"));
    // Index 0 stands for P and the value before was M, so this read proves that the set took
    // effect.
    QCOMPARE(get("autoexposuremodedial").value(QStringLiteral("Current")), QStringLiteral("P"));
}

void TestCamera::nikonAutomaticIso() {
    // Index 0 switches automatic ISO on, index 1 back to the set value.
    QVERIFY(usePersonality(QStringLiteral("nikon")));
    const RawReply autoIso = get("autoiso");
    QCOMPARE(autoIso.values(QStringLiteral("Choice")), QStringList({"0 On", "1 Off"}));
    QCOMPARE(autoIso.value(QStringLiteral("Current")), QStringLiteral("Off"));
    // Noted before automatic ISO goes on, because the set value must stay readable meanwhile and
    // not be replaced by a word such as Auto.
    const QString iso = get("iso").value(QStringLiteral("Current"));

    QCOMPARE(set("autoiso=0").code(), QStringLiteral("2001"));
    QCOMPARE(get("autoiso").value(QStringLiteral("Current")), QStringLiteral("On"));
    QCOMPARE(get("iso").value(QStringLiteral("Current")), iso);
    QCOMPARE(set("autoiso=1").code(), QStringLiteral("2001"));
    QCOMPARE(get("autoiso").value(QStringLiteral("Current")), QStringLiteral("Off"));
}

// A ranged property gives limits and a step instead of choices, and a set takes the value itself:
// 1000 means position 1000, not entry 1000. The upper limit belongs to the range, as setting
// exactly 1000 succeeds.
void TestCamera::rangedProperties() {
    const RawReply focus = get("focusposition");
    QCOMPARE(focus.value(QStringLiteral("Type")), QStringLiteral("RANGE"));
    QCOMPARE(focus.value(QStringLiteral("Current")), QStringLiteral("500"));
    QCOMPARE(focus.value(QStringLiteral("Bottom")), QStringLiteral("0"));
    QCOMPARE(focus.value(QStringLiteral("Top")), QStringLiteral("1000"));
    QCOMPARE(focus.value(QStringLiteral("Step")), QStringLiteral("1"));
    QVERIFY(focus.values(QStringLiteral("Choice")).isEmpty());
    QCOMPARE(set("focusposition=1000").code(), QStringLiteral("2001"));
    QCOMPARE(get("focusposition").value(QStringLiteral("Current")), QStringLiteral("1000"));

    const RawReply burst = get("burstnumber");
    QCOMPARE(burst.value(QStringLiteral("Bottom")), QStringLiteral("1"));
    QCOMPARE(burst.value(QStringLiteral("Top")), QStringLiteral("100"));
    QCOMPARE(set("burstnumber=25").code(), QStringLiteral("2001"));
    QCOMPARE(get("burstnumber").value(QStringLiteral("Current")), QStringLiteral("25"));
}

// Rows start from focus position 500. One Nikon drive of -1024 ends at 436, so it moves the lens
// by 64. Nine of them would move it by 576, more than the 500 available, and the position must
// stop at 0 and not go negative.
void TestCamera::manualFocusDriveMovesLens_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QByteArrayList>("drives");
    QTest::addColumn<QString>("position");
    QTest::newRow("canon far 3, near 1")
        << "canon" << QByteArrayList{"manualfocusdrive=6", "manualfocusdrive=0"} << "595";
    QTest::newRow("canon stops at the far end")
        << "canon" << QByteArrayList(6, "manualfocusdrive=6") << "1000";
    QTest::newRow("nikon nearer 1024")
        << "nikon" << QByteArrayList{"manualfocusdrive=-1024"} << "436";
    QTest::newRow("nikon stops at the near end")
        << "nikon" << QByteArrayList(9, "manualfocusdrive=-1024") << "0";
}

void TestCamera::manualFocusDriveMovesLens() {
    QFETCH(QString, personality);
    QFETCH(QByteArrayList, drives);
    QFETCH(QString, position);
    QVERIFY(usePersonality(personality));
    // Read before the first movement, since the idle value depends on the personality and is not
    // written into the table.
    const QString idle = get("manualfocusdrive").value(QStringLiteral("Current"));
    // Drives past the end of the range still answer 2001: the lens stops, but the request is no
    // error.
    for (const QByteArray& drive : drives)
        QCOMPARE(set(drive).code(), QStringLiteral("2001"));
    QCOMPARE(get("focusposition").value(QStringLiteral("Current")), position);
    // The drive is a movement, not a setting that stays.
    QCOMPARE(get("manualfocusdrive").value(QStringLiteral("Current")), idle);
}

void TestCamera::autofocusDrive() {
    // Canon: the bare name focuses once and leaves the state alone.
    QCOMPARE(set("autofocusdrive").code(), QStringLiteral("2001"));
    QCOMPARE(get("autofocusdrive").value(QStringLiteral("Current")), QStringLiteral("Off"));

    QVERIFY(usePersonality(QStringLiteral("nikon")));
    // On Nikon the drive is a state that stays: 1 turns it on and -1 turns it off. Here -1 is a
    // valid value, unlike for the properties set by choice index.
    QCOMPARE(set("autofocusdrive=1").code(), QStringLiteral("2001"));
    QCOMPARE(get("autofocusdrive").value(QStringLiteral("Current")), QStringLiteral("On"));
    QCOMPARE(set("autofocusdrive=-1").code(), QStringLiteral("2001"));
    QCOMPARE(get("autofocusdrive").value(QStringLiteral("Current")), QStringLiteral("Off"));
}

// Each brand has its own separator between the coordinates, a comma for Canon and an x for Nikon,
// and the other brand's spelling is refused with 2002. An empty point and one without numbers are
// refused as well.
void TestCamera::zoomPosition_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("code");
    QTest::newRow("canon x,y") << "canon" << QByteArray("zoomposition=120,80") << "2001";
    QTest::newRow("canon nikon spelling") << "canon" << QByteArray("zoomposition=120x80") << "2002";
    QTest::newRow("nikon XxY") << "nikon" << QByteArray("zoomposition=3000x2000") << "2001";
    QTest::newRow("nikon canon spelling") << "nikon" << QByteArray("zoomposition=120,80") << "2002";
    QTest::newRow("no point") << "canon" << QByteArray("zoomposition=") << "2002";
    QTest::newRow("placeholder") << "nikon" << QByteArray("zoomposition=%@") << "2002";
}

void TestCamera::zoomPosition() {
    QFETCH(QString, personality);
    QFETCH(QByteArray, content);
    QFETCH(QString, code);
    QVERIFY(usePersonality(personality));
    QCOMPARE(m_box.ask("1020", content).code(), code);
}

void TestCamera::batteryLevel() {
    // Two personalities with different levels, so a single fixed answer for all cameras could not
    // pass.
    const QList<QPair<QString, QString>> levels = {{"canon", "75"}, {"nikon-d90", "55"}};
    for (const auto& [personality, level] : levels) {
        QVERIFY(usePersonality(personality));
        const RawReply reply = get("batterylevel");
        QCOMPARE(reply.code(), QStringLiteral("2001"));
        QCOMPARE(reply.value(QStringLiteral("Current")), level);
    }
}

// Runs the tests under a QCoreApplication, so they need no display. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCamera)
#include "tst_camera.moc"
