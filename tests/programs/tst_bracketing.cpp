/*
 * Checks exposure bracketing on two levels: the value rules as plain functions fed from data
 * tables, and a whole BracketingProgram talking to a simulated camera box. The program tests load
 * the menus, pick property, step and shot count, run a series and compare the requests logged by
 * the box, so the order of sets, releases and restores is what counts. One box serves the whole
 * class and is reset before each test, as are the camera identity and the shooting mode. Time
 * after a mode change comes from a clock the test moves by hand. Signal spies and log positions
 * have to be taken before the action they observe.
 */
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNOGlobal.h"
#include "link/commands/GetCameraPropertySocketClient.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "programs/BracketingProgram.h"
#include "programs/BracketingRules.h"
#include "sim/BoxSimulator.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace BracketingRules;

namespace {

// Flattens the optional entry numbers so that QTEST can compare them with a plain list column. An
// entry without a number becomes -1, which is how the "x f/8" row expects it.
QList<long> numbers(const ValueList& list) {
    QList<long> result;
    for (const Value& value : list.values)
        result << value.number.value_or(-1);
    return result;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase once at the
// start and init before each test and data row. A slot ending in _data only fills the table for
// the slot it is named after.
class TestBracketing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // The value rules.
    void valueLists_data();
    void valueLists();
    void entryNumbersAgreeWithOffsets_data();
    void entryNumbersAgreeWithOffsets();
    void granularity_data();
    void granularity();
    void stepConversion_data();
    void stepConversion();
    void shotCounts_data();
    void shotCounts();
    void shotOrders_data();
    void shotOrders();
    void setCodesAndPreselection();

    // The program against the simulated box.
    void reloadReadsInOrderAndBuildsMenus();
    void fiveShotSeriesInOrderWithRestore();
    void failedSetEndsSeriesAndRestores();
    void cancelMidSeriesRestores();
    void pressWhileStoppingIsIgnored();
    void modeChangeMidSeriesDoesNotRedirect();
    void modeChangesGiveOneReloadAfterTheLast();
    void wrongModeIgnoresPress();
    void nikonIsoSeriesKeepsAutomaticIso();
    void nikonReloadOvertakenGivesAutomaticIsoBack();
    void canonAutoIsoIsPutBack();

private:
    // Reloads and waits for the menus. False on a timeout, but also when the program ends up in a
    // state other than Idle, such as WrongMode.
    bool load(BracketingProgram& program);
    // Runs the series and waits for its end; the end or nothing.
    std::optional<ProgramEnd> runSeries(BracketingProgram& program);
    // Asks the box itself and not the program, so it shows what a series really left on the
    // camera. The read is a request of its own and lands in the log, so compare the log first or
    // take a new position afterwards.
    QString currentOnBox(long getCode);

    // The requests after the first `from` of the log, without drainLink's probes.
    QStringList since(qsizetype from) const {
        return m_box.loggedRequestsWithout({u"1018"_s}, from);
    }
    // Tests that compare the log from its beginning rely on the reset in init having emptied it. A
    // position taken from the log is of no use after a reset.
    SimulatedBox m_box;
};

// ProgramEnd is registered so that a signal spy can keep the argument of ended in a QVariant, from
// which runSeries takes it out again. If the box does not start, the failed QVERIFY here keeps Qt
// Test from running the tests.
void TestBracketing::initTestCase() {
    isolateUserStores();
    qRegisterMetaType<ProgramEnd>();
    QVERIFY(m_box.start());
}

// The shooting mode lives in a shared instance, so the "Movie" or "Av" set by one test would
// otherwise reach the next. "M" gives aperture, shutter and ISO to bracket. The Nikon tests
// replace this Canon setup at their start.
void TestBracketing::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
}

// The spy has to be connected before reload. Its wait counts only signals that arrive after the
// wait has begun, so this works because loaded comes later from the event loop, once the box has
// answered.
bool TestBracketing::load(BracketingProgram& program) {
    QSignalSpy loaded(&program, &BracketingProgram::loaded);
    program.reload();
    return loaded.wait(20000) && program.state() == BracketingProgram::State::Idle;
}

// The program must be loaded and idle, because press starts a series only then; during one it asks
// for a stop. Handlers on shotStarted run inside the wait here, which is how the tests interfere
// in the middle of a series.
std::optional<ProgramEnd> TestBracketing::runSeries(BracketingProgram& program) {
    QSignalSpy ended(&program, &ShootingProgram::ended);
    program.press();
    if (!ended.wait(30000) || ended.size() != 1)
        return std::nullopt;
    // Exactly one end per run, even after the events left in the queue.
    QCoreApplication::processEvents();
    if (ended.size() != 1)
        return std::nullopt;
    return ended.first().first().value<ProgramEnd>();
}

// A failed read gives a text that matches no expected value, so the caller's QCOMPARE reports it.
// QVERIFY cannot be used here, as it returns without a value.
QString TestBracketing::currentOnBox(long getCode) {
    Outcome<PropertyModel> read;
    GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(getCode,
                                                                               read.completion());
    if (!read.wait() || !read.result)
        return u"(failed)"_s;
    return read.result->current();
}

// ---- The value rules ----------------------------------------------------------

void TestBracketing::valueLists_data() {
    // Each choice entry is a number, a blank and a text. The expected numbers are those written in
    // the entries, while offset counts left-out entries and is kept apart from them.
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("canon");
    QTest::addColumn<QStringList>("choice");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<long>>("numbers");
    QTest::addColumn<int>("offset");

    QStringList apertures;
    QStringList apertureTexts;
    QList<long> apertureNumbers;
    // Twelve entries, so that the last two have numbers of two digits. "10 f/12" must give " f/12"
    // just as "9 f/11" gives " f/11"; cutting a fixed number of characters would leave a digit
    // behind.
    for (int i = 0; i < 12; ++i) {
        apertures << u"%1 f/%2"_s.arg(i).arg(i + 2);
        apertureTexts << u" f/%1"_s.arg(i + 2);
        apertureNumbers << i;
    }
    QTest::newRow("aperture keeps the blank, two-digit positions")
        << kAperture << true << apertures << apertureTexts << apertureNumbers << 0;
    // The list arrives in falling order and ends with the two entries that are not speeds. They
    // are dropped and counted as offset 2, and the speeds keep their numbers 3 and 2. Shutter
    // texts lose the blank that apertures keep.
    QTest::newRow("shutter second word, Canon counts the left-out")
        << kShutter << true << QStringList{u"3 1/4000"_s, u"2 1/2000"_s, u"1 time"_s, u"0 bulb"_s}
        << QStringList{u"1/4000"_s, u"1/2000"_s} << QList<long>{3, 2} << 2;
    // Bulb is dropped here as well, but the offset stays 0. The first speed still has number 1,
    // because that is read from its entry.
    QTest::newRow("shutter on Nikon counts nothing")
        << kShutter << false << QStringList{u"0 Bulb"_s, u"1 1/250"_s, u"2 30.0"_s}
        << QStringList{u"1/250"_s, u"30.0"_s} << QList<long>{1, 2} << 0;
    QTest::newRow("Canon ISO drops a leading auto")
        << kIso << true << QStringList{u"0 Auto"_s, u"1 100"_s, u"2 200"_s}
        << QStringList{u" 100"_s, u" 200"_s} << QList<long>{1, 2} << 1;
    // Auto stays in the list, unlike on Canon. In the Nikon tests below, automatic ISO is a
    // separate switch with requests of its own.
    QTest::newRow("Nikon ISO read as the aperture")
        << kIso << false << QStringList{u"0 Auto"_s, u"1 100"_s}
        << QStringList{u" Auto"_s, u" 100"_s} << QList<long>{0, 1} << 0;
    QTest::newRow("exposure") << kExposure << true << QStringList{u"0 -1"_s, u"1 0"_s}
                              << QStringList{u" -1"_s, u" 0"_s} << QList<long>{0, 1} << 0;
    // The numbers have gaps, so an entry's position says nothing about its number: position 3 is
    // number 104.
    QTest::newRow("aperture numbered by the camera's codes")
        << kAperture << false << QStringList{u"16 4"_s, u"19 4.5"_s, u"21 5.6"_s, u"104 8"_s}
        << QStringList{u" 4"_s, u" 4.5"_s, u" 5.6"_s, u" 8"_s} << QList<long>{16, 19, 21, 104} << 0;
    // Offset 1 counts the dropped Auto, although the first value left has number 72. Adding the
    // offset to the position would give 1 here.
    QTest::newRow("Canon ISO numbered by codes")
        << kIso << true << QStringList{u"0 Auto"_s, u"72 100"_s, u"80 200"_s}
        << QStringList{u" 100"_s, u" 200"_s} << QList<long>{72, 80} << 1;
    QTest::newRow("entry without a number") << kAperture << true << QStringList{u"x f/8"_s}
                                            << QStringList{u" f/8"_s} << QList<long>{-1} << 0;
}

void TestBracketing::valueLists() {
    QFETCH(QString, property);
    QFETCH(bool, canon);
    QFETCH(QStringList, choice);
    PropertyModel reply;
    reply.setChoice(choice);
    const ValueList list = valuesFor(property, reply, canon);
    QTEST(list.texts(), "texts");
    QTEST(numbers(list), "numbers");
    QTEST(list.offset, "offset");
}

void TestBracketing::entryNumbersAgreeWithOffsets_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<QStringList>("choice");
    // Column and row types have to match exactly, or Qt Test aborts the run. Hence the L on the
    // numbers in the rows.
    QTest::addColumn<long>("firstIndex");

    // The camera's own order 0 bulb, 1 time, 2..51 speeds; Canon lists
    // arrive reversed.
    QStringList shutter;
    // Fifty speeds numbered 51 down to 2, then the two entries that get left out. Kept entry i
    // must come out as 50 - 1 - i + 2, so the first is 51 and the last is 2.
    for (int n = 51; n >= 2; --n)
        shutter << u"%1 1/%2"_s.arg(n).arg(n * 10);
    shutter << u"1 time"_s << u"0 bulb"_s;
    QTest::newRow("Canon shutter 50 + 2 left out") << kShutter << shutter << 51L;
    // Only Auto at number 0 is dropped, so entry i of the twelve values has number i + 1.
    QStringList iso{u"0 Auto"_s};
    for (int n = 1; n <= 12; ++n)
        iso << u"%1 %2"_s.arg(n).arg(n * 100);
    QTest::newRow("Canon ISO with auto") << kIso << iso << 1L;
    QTest::newRow("aperture") << kAperture << QStringList{u"0 4"_s, u"1 5.6"_s, u"2 8"_s} << 0L;
}

void TestBracketing::entryNumbersAgreeWithOffsets() {
    QFETCH(QString, property);
    QFETCH(QStringList, choice);
    PropertyModel reply;
    reply.setChoice(choice);
    // All rows are read as Canon. Their entry numbers run without gaps, which is what makes a
    // number worked out from the position comparable with the one read from the text.
    const ValueList list = valuesFor(property, reply, true);
    QTEST(cameraIndex(property, true, list, 0), "firstIndex");
    const auto count = int(list.values.size());
    for (int i = 0; i < count; ++i) {
        // The offset goes into a different argument for each property. The entry left out of an
        // ISO list stands before the values, while those left out of a shutter list have the
        // lowest numbers, at the end of a reversed list. Aperture passes 0 for both.
        const long byOffsets =
            offsetIndex(property, true, i, count, property == kIso ? list.offset : 0,
                        property == kShutter ? list.offset : 0);
        QCOMPARE(*list.values[i].number, byOffsets);
        QCOMPARE(cameraIndex(property, true, list, i), byOffsets);
    }
}

void TestBracketing::granularity_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<QStringList>("values");
    // The granularity is checked through the number of step labels it yields. Each set reaches up
    // to three stops: 9 labels for thirds, 6 for halves, 3 for whole stops, and 0 if nothing could
    // be decided.
    QTest::addColumn<int>("labels");

    QTest::newRow("f/8 then f/9: thirds") << kAperture << QStringList{u" f/8"_s, u" f/9"_s} << 9;
    QTest::newRow("f/8 then f/9.5: halves")
        << kAperture << QStringList{u" f/8"_s, u" f/9.5"_s} << 6;
    QTest::newRow("f/8 then f/11: whole") << kAperture << QStringList{u" f/8"_s, u" f/11"_s} << 3;
    QTest::newRow("first reference present decides")
        << kAperture << QStringList{u" 16"_s, u" 19"_s, u" 8"_s, u" 9"_s} << 9;
    QTest::newRow("no aperture reference: none")
        << kAperture << QStringList{u" f/4"_s, u" f/5.6"_s} << 0;
    // The reference f/8 has no value after it, so the one before is used: 7.1 to 8 is a third of a
    // stop.
    QTest::newRow("aperture reference last: value before")
        << kAperture << QStringList{u" f/7.1"_s, u" f/8"_s} << 9;
    QTest::newRow("1/125 then 1/160: thirds")
        << kShutter << QStringList{u"1/125"_s, u"1/160"_s} << 9;
    QTest::newRow("1/2000 then 1/3000: halves")
        << kShutter << QStringList{u"1/2000"_s, u"1/3000"_s} << 6;
    // A shutter reference without any neighbour counts as whole stops, while an aperture list
    // without a reference and a single exposure value give no labels at all.
    QTest::newRow("shutter reference alone: whole") << kShutter << QStringList{u"1/500"_s} << 3;
    QTest::newRow("ISO 100 then 200: whole") << kIso << QStringList{u" 100"_s, u" 200"_s} << 3;
    QTest::newRow("ISO 100 then 125: thirds") << kIso << QStringList{u" 100"_s, u" 125"_s} << 9;
    QTest::newRow("ISO 800 then 1100: halves") << kIso << QStringList{u" 800"_s, u" 1100"_s} << 6;
    QTest::newRow("ISO 80 then 100 (last): thirds")
        << kIso << QStringList{u" 80"_s, u" 100"_s} << 9;
    QTest::newRow("exposure -3.0, -2.7: thirds")
        << kExposure << QStringList{u" -3.0"_s, u" -2.7"_s} << 9;
    QTest::newRow("exposure -3.0, -2.5: halves")
        << kExposure << QStringList{u" -3.0"_s, u" -2.5"_s} << 6;
    QTest::newRow("exposure -3.0, -2.0: whole")
        << kExposure << QStringList{u" -3.0"_s, u" -2.0"_s} << 3;
    // Exposure needs no fixed reference; the distance between values decides. The sign and the
    // "EV" must not disturb the number: 0 to +0.3 is a third.
    QTest::newRow("exposure +0.3 text reads the number")
        << kExposure << QStringList{u" 0"_s, u" +0.3 EV"_s} << 9;
    QTest::newRow("exposure single value: none") << kExposure << QStringList{u" 0"_s} << 0;
}

void TestBracketing::granularity() {
    QFETCH(QString, property);
    QFETCH(QStringList, values);
    // The rule is qualified because the test slot of the same name hides it inside this class. The
    // size is cast since QTEST wants exactly the int type of the column.
    QTEST(int(stepLabels(BracketingRules::granularity(property, values)).size()), "labels");
}

void TestBracketing::stepConversion_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Entry n is the new index for old index n. Steps count from 0, so index 4 of nine is five
    // thirds of a stop. Going to six takes the nearest half: 1 2/3 becomes index 2, 1 1/2. Going
    // to three rounds up: index 3, 1 1/3, becomes index 1, two stops. From six to nine, a half
    // between two thirds goes down: index 0 stays 0.
    QTest::addColumn<QList<int>>("converted");
    QTest::newRow("9 to 6") << 9 << 6 << QList<int>{0, 0, 1, 2, 2, 3, 4, 4, 5};
    QTest::newRow("6 to 9") << 6 << 9 << QList<int>{0, 2, 3, 5, 6, 8};
    QTest::newRow("9 to 3") << 9 << 3 << QList<int>{0, 0, 0, 1, 1, 1, 2, 2, 2};
    QTest::newRow("3 to 9") << 3 << 9 << QList<int>{2, 5, 8};
    QTest::newRow("6 to 3") << 6 << 3 << QList<int>{0, 0, 1, 1, 2, 2};
    QTest::newRow("3 to 6") << 3 << 6 << QList<int>{1, 3, 5};
    QTest::newRow("same count unchanged") << 9 << 9 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
}

void TestBracketing::stepConversion() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, converted);
    for (int step = 0; step < from; ++step)
        QCOMPARE(convertStep(from, to, step), converted[step]);
    // The labels keep their meaning: "±1 2/3" of thirds becomes "±2".
    if (from == 9 && to == 3)
        QCOMPARE(stepLabels(Granularity::Whole)[convertStep(9, 3, 4)], u"±2"_s);
}

void TestBracketing::shotCounts_data() {
    // Shots lie in pairs around the start, so the nearer end of the list sets the limit. With
    // start 2 and a distance of 1, two pairs fit, which gives 1, 3 and 5 shots.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("stepLabels");
    QTest::addColumn<QStringList>("labels");

    QStringList upTo19;
    for (int n = 1; n <= 19; n += 2)
        upTo19 << QString::number(n);
    QTest::newRow("19 values, middle, 1/3") << 19 << 9 << 0 << 9 << upTo19;
    QTest::newRow("19 values, start 2") << 19 << 2 << 0 << 9 << QStringList{u"1"_s, u"3"_s, u"5"_s};
    // Step index 1 is a distance of two positions. Nine positions to either end leave room for 9 /
    // 2 = 4 pairs, so 9 shots at most.
    QTest::newRow("step 2/3 halves the pairs")
        << 19 << 9 << 1 << 9 << QStringList{u"1"_s, u"3"_s, u"5"_s, u"7"_s, u"9"_s};
    QTest::newRow("at an end") << 19 << 18 << 0 << 9 << QStringList{u"1"_s};
    // An empty list or missing step labels must still give the label "1", so that the shot menu
    // has an entry.
    QTest::newRow("no start") << 0 << -1 << 0 << 0 << QStringList{u"1"_s};
    QTest::newRow("no step labels") << 19 << 9 << 0 << 0 << QStringList{u"1"_s};
}

void TestBracketing::shotCounts() {
    QFETCH(int, count);
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, stepLabels);
    QTEST(shotLabels(count, start, step, stepLabels), "labels");
}

void TestBracketing::shotOrders_data() {
    // The step index plus 1 is the distance between shots, and the shot index is the number of
    // pairs. Step 1 and shot 2 from start 9 give 9, then 9 ± 2, then 9 ± 4, the higher position
    // first in each pair.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("shot");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("start 9, 2/3, 5 shots") << 9 << 1 << 2 << QList<int>{9, 11, 7, 13, 5};
    QTest::newRow("single shot") << 4 << 0 << 0 << QList<int>{4};
    QTest::newRow("whole stops of thirds, 3 shots") << 6 << 2 << 1 << QList<int>{6, 9, 3};
}

void TestBracketing::shotOrders() {
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, shot);
    // shotOrder is not told how long the list is. Staying inside it rests on offering only the
    // counts from shotLabels.
    QTEST(shotOrder(start, step, shot), "order");
}

void TestBracketing::setCodesAndPreselection() {
    QCOMPARE(setCodeFor(kAperture, false), 5002L);
    QCOMPARE(setCodeFor(kShutter, true), 5003L);
    // ISO is checked with both values of the flag, since its code depends on it. A name that is
    // not known gets the code of exposure.
    QCOMPARE(setCodeFor(kIso, false), 5004L);
    QCOMPARE(setCodeFor(kIso, true), 50042L);
    QCOMPARE(setCodeFor(kExposure, true), 5005L);
    QCOMPARE(setCodeFor(u"Other"_s, false), 5005L);
    // Without exposure, a list of several properties starts on its second entry, here the shutter.
    // With exposure in it, the first is taken.
    QCOMPARE(preselectedProperty({kAperture, kShutter, kIso}), 1);
    QCOMPARE(preselectedProperty({kAperture, kExposure}), 0);
    // One property and no "Exposure": that property, not a missing second.
    QCOMPARE(preselectedProperty({kShutter}), 0);
}

// ---- The program ----------------------------------------------------------------

void TestBracketing::reloadReadsInOrderAndBuildsMenus() {
    // Declared before the program that uses it, so that it is destroyed after the program. The
    // other program tests keep this order too.
    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    QVERIFY(load(program));
    QCOMPARE(m_box.loggedRequests(),
             (QStringList{u"1003:aperture"_s, u"1003:shutterspeed"_s, u"1003:iso"_s}));
    QCOMPARE(program.properties(), (QStringList{kAperture, kShutter, kIso}));
    QCOMPARE(program.selectedProperty(), 1);
    QVERIFY(program.menusEnabled());
    // The shutter's current value (1/125) is the start.
    QCOMPARE(program.startValues().value(program.selectedStart()), u"1/125"_s);
    QCOMPARE(program.stepLabels().size(), 9);
    QCOMPARE(program.selectedStep(), 0);
    QCOMPARE(program.selectedShot(), 0);
    // Canon ISO loses its automatic entry; its values keep the box's numbers.
    const ValueList iso = program.valueList(kIso);
    QCOMPARE(iso.offset, 1);
    QCOMPARE(iso.values.front().text, u" 100"_s);
    QCOMPARE(*iso.values.front().number, 1L);

    program.selectProperty(0);
    // Menu texts keep the leading blank of the entry, so they are trimmed wherever they are
    // compared with the box's current value.
    QCOMPARE(program.startValues().value(program.selectedStart()), u" 5.6"_s);
    program.selectStep(4);
    program.selectProperty(2); // thirds to thirds: the step stays
    QCOMPARE(program.selectedStep(), 4);
}

void TestBracketing::fiveShotSeriesInOrderWithRestore() {
    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    QVERIFY(load(program));
    program.selectProperty(0);
    // Has to be read after selectProperty, because each property has its own list and start.
    const int start = program.selectedStart();
    program.selectStep(1);
    program.selectShot(2);
    const QList<int> planned = program.plannedPositions();
    QCOMPARE(planned, (QList<int>{start, start + 2, start - 2, start + 4, start - 4}));
    const ValueList list = program.valueList(kAperture);
    // Taken after loading, so that the reads of the reload stay out of the comparison.
    const qsizetype from = m_box.loggedRequests().size();

    QSignalSpy progress(&program, &BracketingProgram::shotStarted);
    const auto end = runSeries(program);
    QVERIFY(end);
    QCOMPARE(end->kind, ProgramEnd::Kind::Completed);
    QCOMPARE(end->done, 5);
    QCOMPARE(end->planned, 5);
    QCOMPARE(progress.size(), 5);
    // The signal carries the shot number counted from 1 as its first argument and the value's text
    // as its third. The third shot is the lower one of the first pair, at start - 2.
    QCOMPARE(progress[2][0].toInt(), 3);
    QCOMPARE(progress[2][2].toString(), list.values[start - 2].text);

    // Each shot is one set followed by one release, and a final set goes back to the start. Five
    // shots therefore make eleven requests.
    QStringList expected;
    for (int position : planned)
        expected << u"1004:aperture=%1"_s.arg(*list.values[position].number) << u"1006:0"_s;
    expected << u"1004:aperture=%1"_s.arg(*list.values[start].number);
    QCOMPARE(since(from), expected);
    QCOMPARE(currentOnBox(4002), list.values[start].text.trimmed());
    QCOMPARE(program.state(), BracketingProgram::State::Idle);
    QVERIFY(!program.isRunning());
}

void TestBracketing::failedSetEndsSeriesAndRestores() {
    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    QVERIFY(load(program));
    program.selectProperty(0);
    program.selectShot(2);
    const ValueList list = program.valueList(kAperture);
    const int start = program.selectedStart();
    // shotStarted is emitted before the set of its shot is sent, so a fault added at number 3 hits
    // the third set. The restore is a 1004 as well and is expected to succeed, so the fault may
    // strike only once.
    connect(&program, &BracketingProgram::shotStarted, this, [this](int number) {
        if (number == 3)
            m_box.box()->addFault(u"1004"_s,
                                  FaultPlan::Fault{FaultPlan::Kind::Error, u"Camera busy"_s, true});
    });
    const qsizetype from = m_box.loggedRequests().size();
    const auto end = runSeries(program);
    QVERIFY(end);
    QCOMPARE(end->kind, ProgramEnd::Kind::Failed);
    QCOMPARE(end->done, 2);
    QVERIFY2(end->reason.startsWith(u"Shot 3 of 5"_s), qPrintable(end->reason));
    const QStringList log = since(from);
    // Two shots, the refused third set, no release after it, the restore.
    QCOMPARE(log.size(), 6);
    QCOMPARE(log.count(u"1006:0"_s), 2);
    QCOMPARE(log.last(), u"1004:aperture=%1"_s.arg(*list.values[start].number));
    QCOMPARE(currentOnBox(4002), list.values[start].text.trimmed());
}

void TestBracketing::cancelMidSeriesRestores() {
    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    QVERIFY(load(program));
    program.selectShot(3); // shutter, 7 shots
    const ValueList list = program.valueList(kShutter);
    const int start = program.selectedStart();
    // The stop is asked for before the second shot has been set and released. The program still
    // has to finish that shot, so done is 2 and not 1.
    connect(&program, &BracketingProgram::shotStarted, &program, [&program](int number) {
        if (number == 2)
            program.requestStop();
    });
    const qsizetype from = m_box.loggedRequests().size();
    const auto end = runSeries(program);
    QVERIFY(end);
    QCOMPARE(end->kind, ProgramEnd::Kind::Cancelled);
    // The shot under way is finished, no further one begins.
    QCOMPARE(end->done, 2);
    const QStringList log = since(from);
    // Two sets, two releases and the restore.
    QCOMPARE(log.size(), 5);
    QCOMPARE(log.last(), u"1004:shutterspeed=%1"_s.arg(*list.values[start].number));
    QCOMPARE(currentOnBox(4003), u"1/125"_s);
}

void TestBracketing::pressWhileStoppingIsIgnored() {
    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    QVERIFY(load(program));
    program.selectShot(2);
    QList<BracketingProgram::State> afterPresses;
    connect(&program, &BracketingProgram::shotStarted, &program,
            [&program, &afterPresses](int number) {
                if (number != 2)
                    return;
                // Both presses happen inside one handler, with no return to the event loop between
                // them. The second is therefore sure to meet the Stopping state.
                program.press(); // stop
                afterPresses << program.state();
                program.press(); // while stopping: nothing
                afterPresses << program.state();
            });
    const qsizetype from = m_box.loggedRequests().size();
    const auto end = runSeries(program);
    QVERIFY(end);
    QCOMPARE(afterPresses, (QList<BracketingProgram::State>{BracketingProgram::State::Stopping,
                                                            BracketingProgram::State::Stopping}));
    QCOMPARE(end->kind, ProgramEnd::Kind::Cancelled);
    QCOMPARE(end->done, 2);
    // Leaves time for a wrongly started second series to show up in the log. The probes this adds
    // are taken out by since.
    QVERIFY(drainLink());
    QCoreApplication::processEvents();
    // No second series was started by the ignored press.
    QCOMPARE(since(from).count(u"1006:0"_s), 2);
    QCOMPARE(program.state(), BracketingProgram::State::Idle);
}

void TestBracketing::modeChangeMidSeriesDoesNotRedirect() {
    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    QVERIFY(load(program));
    program.selectProperty(0);
    program.selectShot(2);
    // Copied before the series, because the mode change empties the program's own lists while the
    // shots are still running.
    const ValueList list = program.valueList(kAperture);
    const QList<int> planned = program.plannedPositions();
    // The clock is moved past the delay within the handler, so the reload falls due in the middle
    // of the series. It has to wait until the aperture is back, or the restore would work with the
    // lists of the new mode.
    connect(&program, &BracketingProgram::shotStarted, &program, [&program, &clock](int number) {
        if (number != 2)
            return;
        // Aperture priority brackets exposure compensation only.
        ZUNOGlobal::sharedInstance().setShootingMode(u"Av"_s);
        program.shootingModeChanged();
        clock.advance(BracketingProgram::kModeChangeDelayMs);
    });
    // Created before the run, since loaded may already arrive while runSeries is waiting. For the
    // same reason the test later polls the spy's content and does not wait for a new signal.
    QSignalSpy loaded(&program, &BracketingProgram::loaded);
    const qsizetype from = m_box.loggedRequests().size();
    const auto end = runSeries(program);
    QVERIFY(end);
    QCOMPARE(end->kind, ProgramEnd::Kind::Cancelled);
    QCOMPARE(end->done, 2);
    // The reload may have ended while the end was being handled.
    QVERIFY(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 20000));
    const QStringList expected{
        u"1004:aperture=%1"_s.arg(*list.values[planned[0]].number), u"1006:0"_s,
        u"1004:aperture=%1"_s.arg(*list.values[planned[1]].number), u"1006:0"_s,
        u"1004:aperture=%1"_s.arg(*list.values[planned[0]].number),
        // The reload follows the restore.
        u"1003:exposurecompensation"_s};
    QCOMPARE(since(from), expected);
    QCOMPARE(program.properties(), QStringList{kExposure});
    QCOMPARE(program.selectedProperty(), 0);
}

void TestBracketing::modeChangesGiveOneReloadAfterTheLast() {
    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    QVERIFY(load(program));
    const qsizetype from = m_box.loggedRequests().size();
    program.shootingModeChanged();
    // Emptied and disabled at once.
    QVERIFY(program.properties().isEmpty());
    QVERIFY(program.startValues().isEmpty());
    QVERIFY(!program.menusEnabled());
    // A press while the menus are empty must do nothing; the empty log below covers this too.
    program.press();
    // Each further change starts the delay anew. The clock then stops one millisecond short of the
    // delay counted from the third change, and nothing may have been sent by then.
    clock.advance(1500);
    program.shootingModeChanged();
    clock.advance(1500);
    program.shootingModeChanged();
    clock.advance(BracketingProgram::kModeChangeDelayMs - 1);
    QVERIFY(drainLink());
    QCoreApplication::processEvents();
    QCOMPARE(since(from), QStringList());
    QSignalSpy loaded(&program, &BracketingProgram::loaded);
    // The last millisecond triggers the reload. One loaded signal and no pending wait show that
    // the first two changes left no timer behind.
    clock.advance(1);
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(clock.pendingWaits(), 0);
    QCOMPARE(since(from), (QStringList{u"1003:aperture"_s, u"1003:shutterspeed"_s, u"1003:iso"_s}));
    QVERIFY(program.menusEnabled());
}

void TestBracketing::wrongModeIgnoresPress() {
    ZUNOGlobal::sharedInstance().setShootingMode(u"Movie"_s);
    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    QSignalSpy running(&program, &ShootingProgram::runningChanged);
    // Called directly because load would wait for a signal and an Idle state. WrongMode is set
    // before reload returns, so it can be checked without waiting.
    program.reload();
    QCOMPARE(program.state(), BracketingProgram::State::WrongMode);
    QVERIFY(program.properties().isEmpty());
    QVERIFY(!program.menusEnabled());
    program.press();
    QVERIFY(drainLink());
    const QStringList log = since(0);
    QVERIFY2(log.isEmpty(), qPrintable(log.join(u' ')));
    QCOMPARE(running.size(), 0);
}

void TestBracketing::nikonIsoSeriesKeepsAutomaticIso() {
    // The simulated camera and the identity the program goes by are set separately, so both have
    // to change from the Canon of init.
    m_box.reset(u"nikon"_s);
    identifyAs(u"Nikon"_s, u"Nikon D750"_s);
    ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
    {
        Outcome<QString> on; // automatic ISO on, as the photographer left it
        SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
            50041, 0, on.completion());
        QVERIFY(on.wait());
        QVERIFY(!on.error);
    }
    QCOMPARE(currentOnBox(40041), u"On"_s);
    m_box.box()->clearRequestLog();

    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    QVERIFY(load(program));
    // The switch is read first, then turned off with 1 while the ISO list is read, and turned on
    // again with 0. Loading the menus must leave the camera as it was.
    QCOMPARE(m_box.loggedRequests(),
             (QStringList{u"1003:f-number"_s, u"1003:shutterspeed"_s, u"1003:autoiso"_s,
                          u"1004:autoiso=1"_s, u"1003:iso"_s, u"1004:autoiso=0"_s}));
    QCOMPARE(currentOnBox(40041), u"On"_s);

    program.selectProperty(int(program.properties().indexOf(kIso)));
    program.selectShot(1);
    const ValueList list = program.valueList(kIso);
    const QList<int> planned = program.plannedPositions();
    QCOMPARE(planned.size(), 3);
    const qsizetype from = m_box.loggedRequests().size();
    const auto end = runSeries(program);
    QVERIFY(end);
    QCOMPARE(end->kind, ProgramEnd::Kind::Completed);
    // The series reads the switch once, then turns automatic ISO off again before each ISO set. At
    // the end the starting ISO goes back first and the switch last.
    QStringList expected{u"1003:autoiso"_s};
    for (int position : planned)
        expected << u"1004:autoiso=1"_s << u"1004:iso=%1"_s.arg(*list.values[position].number)
                 << u"1006:0"_s;
    expected << u"1004:iso=%1"_s.arg(*list.values[planned[0]].number) << u"1004:autoiso=0"_s;
    QCOMPARE(since(from), expected);
    QCOMPARE(currentOnBox(40041), u"On"_s);

    // Index 0 of 50041 is "automatic ISO on" whatever order the box lists
    // the switch's entries in.
    const QByteArray listedOffFirst =
        "Label:Auto ISO\nType:RADIO\nCurrent:On\nChoice:0 Off\nChoice:1 On\n";
    // The reply header is text filled with zero bytes to 20. The body has 62 bytes, so it begins
    // with "2001,62,0" followed by eleven zeros.
    QByteArray header = "2001," + QByteArray::number(listedOffFirst.size()) + ",0";
    header.resize(20, '\0');
    // Replaces the answer to every 1003, which fits because the series sends just one, for the
    // switch. It is cleared right after the run so that later reads get real answers.
    m_box.box()->setRawReply(u"1003"_s, header + listedOffFirst);
    const auto again = runSeries(program);
    m_box.box()->clearRawReplies();
    QVERIFY(again);
    QCOMPARE(again->kind, ProgramEnd::Kind::Completed);
    QCOMPARE(m_box.loggedRequests().last(), u"1004:autoiso=0"_s);
}

void TestBracketing::nikonReloadOvertakenGivesAutomaticIsoBack() {
    m_box.reset(u"nikon"_s);
    identifyAs(u"Nikon"_s, u"Nikon D750"_s);
    ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
    {
        Outcome<QString> on;
        SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
            50041, 0, on.completion());
        QVERIFY(on.wait());
        QVERIFY(!on.error);
    }
    m_box.box()->clearRequestLog();

    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    // The mode changes right after automatic ISO was switched off for the
    // ISO reading, before the box answers: the reload is overtaken there.
    bool overtaken = false;
    // The box emits from another thread and the blocking connection holds it there until the
    // lambda has run here, so the mode change comes before its answer. In the same thread this
    // kind of connection would deadlock. The flag limits it to the first match, as every Nikon
    // reading sends autoiso=1.
    const QMetaObject::Connection hook = connect(
        m_box.box(), &BoxSimulator::requestReceived, &program,
        [&program, &overtaken](const QByteArray&, const QByteArray& content) {
            if (content == "autoiso=1" && !overtaken) {
                overtaken = true;
                program.shootingModeChanged();
            }
        },
        Qt::BlockingQueuedConnection);
    const QStringList reading{u"1003:f-number"_s,  u"1003:shutterspeed"_s, u"1003:autoiso"_s,
                              u"1004:autoiso=1"_s, u"1003:iso"_s,          u"1004:autoiso=0"_s};
    program.reload();
    // Keeps the event loop running, without which the blocked box could never deliver its call to
    // this thread.
    QTRY_VERIFY_WITH_TIMEOUT(overtaken, 20000);
    disconnect(hook);
    // The overtaken reading goes on step by step until automatic ISO is back.
    QVERIFY(QTest::qWaitFor([&] { return since(0) == reading; }, 20000));
    // Created only after the overtaken reading has ended, so the signal waited for belongs to the
    // second reload. That one cannot start before the clock is moved.
    QSignalSpy loaded(&program, &BracketingProgram::loaded);
    clock.advance(BracketingProgram::kModeChangeDelayMs);
    QVERIFY(loaded.wait(20000));
    // Two full readings one after the other, each with its own switching off and back on.
    QCOMPARE(since(0), reading + reading);
    QCOMPARE(currentOnBox(40041), u"On"_s);
}

void TestBracketing::canonAutoIsoIsPutBack() {
    {
        Outcome<QString> autoIso; // ISO on Auto, entry 0 of the camera
        SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
            5004, 0, autoIso.completion());
        QVERIFY(autoIso.wait());
        QVERIFY(!autoIso.error);
    }
    QCOMPARE(currentOnBox(4004), u"Auto"_s);

    ManualClock clock;
    BracketingProgram program(nullptr, clock);
    QVERIFY(load(program));
    program.selectProperty(int(program.properties().indexOf(kIso)));
    // Auto is not in the list: the start falls in its middle.
    QCOMPARE(program.selectedStart(), int(program.startValues().size()) / 2);
    QCOMPARE(program.startOutsideList(), u"Auto"_s);
    // With the smallest step and one pair, start 3 gives positions 3, 4 and 2.
    program.selectStart(3);
    program.selectShot(1);
    const ValueList list = program.valueList(kIso);
    const QList<int> planned = program.plannedPositions();
    QCOMPARE(planned.size(), 3);
    QStringList expected;
    for (int position : planned)
        expected << u"1004:iso=%1"_s.arg(*list.values[position].number) << u"1006:0"_s;
    // Two sets end the series: first the starting value from the list, then entry 0 for the Auto
    // the camera had before.
    expected << u"1004:iso=%1"_s.arg(*list.values[planned[0]].number) << u"1004:iso=0"_s;

    qsizetype from = m_box.loggedRequests().size();
    const auto end = runSeries(program);
    QVERIFY(end);
    QCOMPARE(end->kind, ProgramEnd::Kind::Completed);
    QCOMPARE(since(from), expected);
    QCOMPARE(currentOnBox(4004), u"Auto"_s);
    QVERIFY(program.series().ownPutBack);
    QCOMPARE(program.series().ownText, u"Auto"_s);
    QVERIFY(!program.series().restoreError);

    // The camera is still on Auto, so the next series puts it back as well.
    from = m_box.loggedRequests().size();
    // The same expected list applies again, because the selections are kept after a series.
    const auto again = runSeries(program);
    QVERIFY(again);
    QCOMPARE(since(from), expected);
    QCOMPARE(currentOnBox(4004), u"Auto"_s);
}

// Builds a main with a QCoreApplication and no GUI, which gives the event loop that the spies and
// the link need. The moc file is included because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestBracketing)
#include "tst_bracketing.moc"
