/*
 * Checks the decision rules of the shooting programs as plain function calls: which controls may
 * change, how menus and presets are built and read, what the readouts show and which features a
 * camera gets. Tests come in pairs: a slot ending in _data fills a table, and Qt runs the slot of
 * the same name once per row, fetching the columns by name. Inputs are made by hand with the two
 * helpers below or as literals. The tests share no state, so a row can be added or run alone.
 */
#include "TestSandbox.h"
#include "base/ZUNODefaults.h"
#include "core/FeatureEnableRule.h"
#include "core/FeatureModes.h"
#include "programs/ExposureControlRule.h"
#include "programs/PresetFormat.h"
#include "programs/ProgramLists.h"
#include "programs/ReadoutTexts.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace ExposureControlRule;

using OptBool = std::optional<bool>;
using OptLong = std::optional<long>;
using Steps = QList<SetStep>;
// Columns of these types are stored through Qt's metatype system. QFETCH looks a column up by name
// and checks its type, so addColumn and QFETCH must name the same type.
Q_DECLARE_METATYPE(OptBool)
Q_DECLARE_METATYPE(OptLong)
Q_DECLARE_METATYPE(Steps)

namespace {
// Builds a property as a camera would report it. Each choice is one text holding a number, a blank
// and the value, such as "2 1/250"; the value itself may hold further blanks.
PropertyModel model(const QString& label, const QString& current, const QStringList& choice) {
    PropertyModel m;
    m.setLabel(label);
    m.setCurrent(current);
    m.setChoice(choice);
    return m;
}
// Wraps a property as a successful answer with no choices. A failed answer is std::nullopt
// instead, so an empty current and a failure stay two different inputs.
ReadoutTexts::Reply reply(const QString& current, const QString& label = QString()) {
    return model(label, current, {});
}
} // namespace

class TestRules : public QObject {
    Q_OBJECT
private slots:
    void enabling_data();
    void enabling();
    void menu_data();
    void menu();
    void nikonIso();
    void sendSteps_data();
    void sendSteps();
    void itemIndex_data();
    void itemIndex();
    void quickMenu_data();
    void quickMenu();
    void presetRead_data();
    void presetRead();
    void presetDifferences();
    void readoutTexts_data();
    void readoutTexts();
    void battery_data();
    void battery();
    void featureRule_data();
    void featureRule();
};

// The expected column has three outcomes: true, false, and an empty optional meaning the control
// is left as it is. Mask 991 is binary 1111011111, so of bits 0 to 9 just bit 5 is clear; control
// 4 is read from bit 5, one above its own number.
void TestRules::enabling_data() {
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<int>("getCode");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("settable");
    QTest::addColumn<OptBool>("expected");
    // 991: controls 0-3 and 5-8 may change, 4 (compensation) may not.
    QTest::newRow("no mask: unchanged")
        << qint64(0) << qint64(511) << 4003 << u"Shutter Speed"_s << true << OptBool();
    QTest::newRow("negative mask: unchanged")
        << qint64(-5) << qint64(511) << 4003 << u"Shutter Speed"_s << true << OptBool();
    // Settable is false here and the answer is still true: for this code the mask and the status
    // decide, not the last argument.
    QTest::newRow("shutter in M") << qint64(991) << qint64(511) << 4003 << u"Shutter Speed"_s
                                  << false << OptBool(true);
    // Status 511 has all nine low bits set and settable is true, so the clear mask bit 5 alone
    // turns this control off.
    QTest::newRow("compensation in M")
        << qint64(991) << qint64(511) << 4005 << u"Exposure Comp."_s << true << OptBool(false);
    // 511 & ~2 is 509, which clears bit 1 alone. The mask still allows the shutter, so this row
    // shows that both values must agree.
    QTest::newRow("camera lacks shutter bit")
        << qint64(991) << qint64(511 & ~2) << 4003 << u"Shutter Speed"_s << true << OptBool(false);
    QTest::newRow("nikon iso uses bit 3")
        << qint64(991) << qint64(1 << 3) << 40042 << u"ISO"_s << true << OptBool(true);
    // The mask has just bit 9 and the status just bit 0. The two numbers use different bit
    // positions for the same control, so one shift cannot serve both.
    QTest::newRow("4006 follows bit 0")
        << qint64(1 << 9) << qint64(1) << 4006 << u"Focus"_s << false << OptBool(true);
    // For 4001 the settable argument decides. It gives true here with a status of 0, and false in
    // the next row although mask and status have plenty of bits set.
    QTest::newRow("shooting mode by preference, on")
        << qint64(1) << qint64(0) << 4001 << u"Shooting Mode"_s << true << OptBool(true);
    QTest::newRow("shooting mode by preference, off")
        << qint64(991) << qint64(511) << 4001 << u"Shooting Mode"_s << false << OptBool(false);
}

void TestRules::enabling() {
    QFETCH(qint64, mask);
    QFETCH(qint64, status);
    QFETCH(int, getCode);
    QFETCH(QString, label);
    QFETCH(bool, settable);
    QFETCH(OptBool, expected);
    // Compares optionals, so an empty result does not pass for false: a rule that disabled
    // controls on a missing mask would fail the first two rows.
    QCOMPARE(enabled(mask, status, getCode, label, settable), expected);
}

// Selected is a position in the list, while currentIndex is the number written in front of the
// value. The reversed list tells them apart: with "1/250" first, picking it would give position 0
// but number 2.
void TestRules::menu_data() {
    QTest::addColumn<QStringList>("choice");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("nikonIso");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("currentIndex");
    QTest::addColumn<QStringList>("values");
    // A Canon shutter list arrives reversed: positions are not indexes.
    QTest::newRow("canon shutter reversed")
        << QStringList{u"2 1/250"_s, u"1 1/125"_s, u"0 1/60"_s} << u"1/125"_s << false << 1
        << u"1"_s << QStringList{u"1/250"_s, u"1/125"_s, u"1/60"_s};
    QTest::newRow("value text with blanks")
        << QStringList{u"0 Large Fine"_s, u"1 RAW + Large Fine"_s} << u"RAW + Large Fine"_s << false
        << 1 << u"1"_s << QStringList{u"Large Fine"_s, u"RAW + Large Fine"_s};
    // With no matching choice the menu is still built in full; the position is -1 and the number
    // is empty, not 0, which would point at a real entry.
    QTest::newRow("current not among choices")
        << QStringList{u"0 P"_s, u"1 M"_s} << u"Bulb"_s << false << -1 << QString()
        << QStringList{u"P"_s, u"M"_s};
    // Both "0 Auto" and "0 100" start with 0, so the number cannot tell them apart. Auto is
    // therefore reported as -1 and the manual values keep their own numbers.
    QTest::newRow("nikon auto is -1, not the first number")
        << QStringList{u"0 Auto"_s, u"0 100"_s, u"1 200"_s} << u"Auto"_s << true << 0 << u"-1"_s
        << QStringList{u"Auto"_s, u"100"_s, u"200"_s};
    QTest::newRow("nikon manual iso")
        << QStringList{u"0 Auto"_s, u"0 100"_s, u"1 200"_s} << u"200"_s << true << 2 << u"1"_s
        << QStringList{u"Auto"_s, u"100"_s, u"200"_s};
}

void TestRules::menu() {
    QFETCH(QStringList, choice);
    QFETCH(QString, current);
    QFETCH(bool, nikonIso);
    QFETCH(int, selected);
    QFETCH(QString, currentIndex);
    QFETCH(QStringList, values);
    const Menu m = buildMenu(model(u"Shutter Speed"_s, current, choice), nikonIso);
    QCOMPARE(m.selected, selected);
    QCOMPARE(m.currentIndex, currentIndex);
    // Collects the values in menu order, so the comparison also fails if the builder sorts the
    // entries or drops one.
    QStringList got;
    for (const MenuItem& item : m.items)
        got << item.value;
    QCOMPARE(got, values);
    // A translated title never replaces the value the menu is matched by.
    const Menu titled = buildMenu(model(u"Shutter Speed"_s, current, choice), nikonIso,
                                  [](const QString& key) { return key.toUpper(); });
    // Upper-casing changes the title but not the match: "1/125" is compared with the bare value,
    // not with "SHUTTER SPEED 1/125". The position must equal the one found without a title
    // function.
    QCOMPARE(titled.selected, selected);
    // The key handed to the title function is the label, a blank and the value, for example
    // "Shutter Speed 1/250". The check for an empty menu guards the access to the first item.
    if (!titled.items.isEmpty())
        QCOMPARE(titled.items[0].title, (u"Shutter Speed "_s + values[0]).toUpper());
}

// The Nikon ISO list gets "0 Auto" put in front of the camera's own entries, and the label passed
// in replaces the camera's. A current of "Unknown value" becomes empty with auto off; with auto on
// it becomes "Auto", whatever the camera reported.
void TestRules::nikonIso() {
    const PropertyModel reply = model(u"ISO Speed"_s, u"Unknown value"_s, {u"0 100"_s, u"1 200"_s});
    const PropertyModel manual = nikonIsoModel(reply, u"ISO"_s, false);
    QCOMPARE(manual.label(), u"ISO"_s);
    QCOMPARE(manual.current(), QString());
    QCOMPARE(manual.choice(), (QStringList{u"0 Auto"_s, u"0 100"_s, u"1 200"_s}));
    QCOMPARE(nikonIsoModel(reply, u"ISO"_s, true).current(), u"Auto"_s);
    // A failed answer gives no choices at all, not even the added "0 Auto" and not even with auto
    // on, so there is nothing to pick from a list that was never read.
    const PropertyModel failed = nikonIsoModel(std::nullopt, u"ISO"_s, true);
    QVERIFY(failed.choice().isEmpty());
    // The label is matched without regard to case or surrounding blanks. On a Nikon the ISO row
    // swaps the codes passed in for 40042 and 50042; with the last argument false the same label
    // keeps 4004.
    QCOMPARE(codesFor(u" iso\n"_s, 4004, 5004, true).get, 40042L);
    QCOMPARE(codesFor(u"ISO"_s, 4004, 5004, true).set, 50042L);
    QCOMPARE(codesFor(u"ISO"_s, 4004, 5004, false).get, 4004L);
}

// Index -1 stands for auto ISO. Switching it on takes the single step 50041 with 0; choosing a
// manual value while auto is on takes 50041 with 1 first and then 50042 with the index.
void TestRules::sendSteps_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("setCode");
    QTest::addColumn<Steps>("steps");
    QTest::newRow("same index sends nothing") << u"5"_s << 5 << 5003 << Steps{};
    QTest::newRow("other index") << u"5"_s << 7 << 5003 << Steps{{5003, 7}};
    // An unknown current must not count as index 0. Converting the empty text to a number would
    // give 0, and the request for index 0 would be dropped as already set.
    QTest::newRow("unknown current") << QString() << 0 << 5002 << Steps{{5002, 0}};
    QTest::newRow("nikon auto on") << u"3"_s << -1 << 50042 << Steps{{50041, 0}};
    // The list comparison fixes the order too: auto is switched off before the manual value is
    // sent.
    QTest::newRow("nikon manual") << u"-1"_s << 1 << 50042 << Steps{{50041, 1}, {50042, 1}};
    // Current "1" shows that auto is already off and the value already set, so neither of the two
    // steps is needed.
    QTest::newRow("nikon same manual") << u"1"_s << 1 << 50042 << Steps{};
}

void TestRules::sendSteps() {
    QFETCH(QString, current);
    QFETCH(int, index);
    QFETCH(int, setCode);
    QFETCH(Steps, steps);
    QCOMPARE(stepsForIndex(current, index, setCode), steps);
}

// The tag is the position of the clicked item, and the result is the number to send. In the
// reversed shutter list position 0 holds "2 1/250", so 2 is sent, not 0.
void TestRules::itemIndex_data() {
    QTest::addColumn<QStringList>("choice");
    QTest::addColumn<bool>("nikonIso");
    QTest::addColumn<int>("tag");
    QTest::addColumn<OptLong>("index");
    QTest::newRow("canon shutter sends the entry's number")
        << QStringList{u"2 1/250"_s, u"1 1/125"_s, u"0 1/60"_s} << false << 0 << OptLong(2);
    QTest::newRow("nikon auto item")
        << QStringList{u"0 Auto"_s, u"0 100"_s, u"1 200"_s} << true << 0 << OptLong(-1);
    // Position 2 is "1 200", whose number is 1: the added Auto entry shifts positions by one but
    // leaves the camera's numbers alone.
    QTest::newRow("nikon third item")
        << QStringList{u"0 Auto"_s, u"0 100"_s, u"1 200"_s} << true << 2 << OptLong(1);
    // A position past the end gives an empty optional, so no number is made up for an item that
    // does not exist.
    QTest::newRow("outside the menu") << QStringList{u"0 P"_s} << false << 3 << OptLong();
}

void TestRules::itemIndex() {
    QFETCH(QStringList, choice);
    QFETCH(bool, nikonIso);
    QFETCH(int, tag);
    QFETCH(OptLong, index);
    // Current is left empty on purpose: finding the number for an item does not depend on any item
    // being selected.
    const Menu m = buildMenu(model(u"x"_s, QString(), choice), nikonIso);
    QCOMPARE(indexForItem(m, tag, nikonIso), index);
}

// Different names for one mode lead to the same list, such as "Tv" and "S". The match is exact, so
// "tv" finds nothing, and a mode without a quick menu gives an empty name.
void TestRules::quickMenu_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("list");
    QTest::newRow("Tv") << u"Tv"_s << u"QuickMenu_Tv"_s;
    QTest::newRow("S") << u"S"_s << u"QuickMenu_Tv"_s;
    QTest::newRow("Manual") << u"Manual"_s << u"QuickMenu_M"_s;
    QTest::newRow("AV") << u"AV"_s << u"QuickMenu_Av"_s;
    QTest::newRow("P") << u"P"_s << u"QuickMenu_P"_s;
    QTest::newRow("Bulb") << u"Bulb"_s << QString();
    QTest::newRow("case matters") << u"tv"_s << QString();
}

void TestRules::quickMenu() {
    QFETCH(QString, mode);
    QFETCH(QString, list);
    QCOMPARE(ProgramLists::quickMenuName(mode).value_or(QString()), list);
    const qsizetype entries = ProgramLists::quickMenuEntries(mode).size();
    // Ties the two lookups together: a mode has entries exactly when it has a list name, so adding
    // a mode to one and not the other fails here.
    QCOMPARE(entries == 0, list.isEmpty());
    QVERIFY(entries <= 3);
    // Counts from 0 to 3 come back unchanged, and 4 gives an empty optional. A mode without
    // entries therefore shows zero items, which is different from a count that cannot be shown.
    QCOMPARE(ProgramLists::quickMenuVisibleCount(entries), std::optional<int>(int(entries)));
    QCOMPARE(ProgramLists::quickMenuVisibleCount(4), std::optional<int>());
}

void TestRules::presetRead_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("problem"); // a part of the reason; empty: good
    QTest::addColumn<QString>("fields");  // the read fields, "-" for an empty one
    // Eight separators make nine fields, one per row. The last is empty, which is accepted even
    // though the ninth row has no choices loaded; only a value there is refused, as a later row
    // shows.
    QTest::newRow("nine fields, last not loaded")
        << "1#2#3#-1#4#0#1#2#"_ba << QString() << u"1 2 3 -1 4 0 1 2 -"_s;
    QTest::newRow("empty fields skipped") << "#2###4####"_ba << QString() << u"- 2 - - 4 - - - -"_s;
    QTest::newRow("fewer fields") << "1#2"_ba << QString() << u"1 2 - - - - - - -"_s;
    // A tenth field makes the whole text invalid instead of being cut off, while fewer than nine
    // are filled up with empty ones.
    QTest::newRow("ten fields") << "1#2#3#4#4#0#1#2#3#0"_ba << u"10 fields"_s << QString();
    QTest::newRow("not a number") << "1#abc"_ba << u"Field 2"_s << QString();
    // Qt's own number conversion ignores surrounding blanks and takes a leading plus, so this row
    // and the next need a stricter check than that conversion gives.
    QTest::newRow("blank inside") << "1# 2"_ba << u"Field 2"_s << QString();
    QTest::newRow("plus sign") << "+1"_ba << u"Field 1"_s << QString();
    QTest::newRow("decimal") << "1.5"_ba << u"not an integer"_s << QString();
    // -1 is an integer but is missing from the first row's choices. It gets its own message
    // instead of the general one for an index outside the choices.
    QTest::newRow("-1 off the ISO row") << "-1"_ba << u"only the Nikon ISO"_s << QString();
    QTest::newRow("index outside choices") << "1#9"_ba << u"Field 2 (9)"_s << QString();
    QTest::newRow("row without choices") << "########5"_ba << u"Field 9"_s << QString();
    // The byte 0xff cannot occur in valid UTF-8, so this input fails on its encoding and not on
    // its number.
    QTest::newRow("not UTF-8") << "1#\xff"_ba << u"UTF-8"_s << QString();
}

void TestRules::presetRead() {
    QFETCH(QByteArray, data);
    QFETCH(QString, problem);
    QFETCH(QString, fields);
    // The choices are indexed by row from 0, while the messages count fields from 1: row 3, the
    // one that allows -1, is field 4 in a message.
    PresetFormat::RowChoices choices;
    for (int row = 0; row < 8; ++row)
        choices << QList<long>{0, 1, 2, 3, 4};
    choices[3] = QList<long>{-1, 0, 1, 2, 3, 4}; // the Nikon ISO row
    choices << std::nullopt;                     // row 8 not loaded
    const PresetFormat::Parsed parsed = PresetFormat::read(data, choices);
    if (problem.isEmpty()) {
        QVERIFY2(parsed.ok(), qPrintable(parsed.problem));
        QStringList got;
        for (const auto& field : parsed.fields)
            got << (field ? QString::number(*field) : u"-"_s);
        QCOMPARE(got.join(u' '), fields);
    } else {
        // A problem in one field empties the whole result. In "1#9" the first field is good, but
        // it is not handed out, so a caller cannot apply half a preset.
        QVERIFY(!parsed.ok());
        QVERIFY2(parsed.problem.contains(problem), qPrintable(parsed.problem));
        QVERIFY(parsed.fields.isEmpty());
    }
}

void TestRules::presetDifferences() {
    // Four values are filled up to nine fields, which gives eight separators; the empty third
    // value stays an empty field so that later values keep their rows.
    QCOMPARE(PresetFormat::write({u"1"_s, u"2"_s, QString(), u"-1"_s}), "1#2##-1#####"_ba);
    PresetFormat::RowChoices choices(9, QList<long>{-1, 0, 1, 2, 3});
    const PresetFormat::Parsed parsed = PresetFormat::read("1#2##-1#3"_ba, choices);
    QVERIFY(parsed.ok());
    const QStringList current{u"1"_s, u"0"_s, u"2"_s, u"0"_s, u"3"_s};
    // Row 1 wants 2 and has 0, row 3 wants -1 and has 0, so both are sent. Rows 0 and 4 already
    // match, and row 2 has an empty field, which means leave alone.
    QCOMPARE(PresetFormat::rowsToSend(parsed, current), (QList<int>{1, 3}));
    // Nothing is sent here: the 7 in row 2 meets an empty field, and row 5 has a current value but
    // no value in the preset.
    QCOMPARE(PresetFormat::rowsToSend(parsed, {u"1"_s, u"2"_s, u"7"_s, u"-1"_s, u"3"_s, u"0"_s}),
             QList<int>{});
}

// The stored column is what remains after the last prefix in the shown text. "F5.6" leaves "5.6",
// but Nikon's "F/5.6" leaves "/5.6"; a text without the prefix, such as "N/A", is kept whole.
void TestRules::readoutTexts_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("nikon");
    QTest::addColumn<QString>("text"); // "=" for unchanged
    QTest::addColumn<QString>("stored");
    QTest::newRow("canon aperture")
        << u"aperture"_s << u"5.6"_s << false << false << u"F5.6"_s << u"5.6"_s;
    QTest::newRow("nikon aperture upper-cased")
        << u"aperture"_s << u"f/5.6"_s << false << true << u"F/5.6"_s << u"/5.6"_s;
    QTest::newRow("nikon aperture without F")
        << u"aperture"_s << u"5.6"_s << false << true << u"5.6"_s << u"5.6"_s;
    QTest::newRow("aperture failed")
        << u"aperture"_s << QString() << true << false << u"N/A"_s << u"N/A"_s;
    QTest::newRow("aperture placeholder")
        << u"aperture"_s << u"PropertyDefault"_s << false << false << u"N/A"_s << u"N/A"_s;
    QTest::newRow("shutter") << u"shutter"_s << u"1/125"_s << false << false << u"1/125"_s
                             << u"1/125"_s;
    QTest::newRow("shutter empty")
        << u"shutter"_s << QString() << false << false << u"N/A"_s << u"N/A"_s;
    QTest::newRow("iso") << u"iso"_s << u"400"_s << false << false << u"ISO400"_s << u"400"_s;
    QTest::newRow("iso placeholder")
        << u"iso"_s << u"PropertyDefault"_s << false << false << u"N/A"_s << u"N/A"_s;
    QTest::newRow("compensation") << u"ev"_s << u"+0.3"_s << false << false << u"EV+0.3"_s
                                  << u"+0.3"_s;
    QTest::newRow("compensation under Nikon's label")
        << u"ev-nikon"_s << u"+0.3"_s << false << false << u"EV+0.3"_s << u"+0.3"_s;
    // A label that is not one of the two compensation labels gives no text, so the readout keeps
    // what it shows. That differs from "N/A", which replaces it.
    QTest::newRow("compensation other label")
        << u"ev-other"_s << u"+0.3"_s << false << false << u"="_s << QString();
    // A failed answer carries no label to check, so it shows "N/A" instead of being passed over
    // like the row above.
    QTest::newRow("compensation failed")
        << u"ev-other"_s << QString() << true << false << u"N/A"_s << u"N/A"_s;
    QTest::newRow("auto iso on") << u"autoiso"_s << u"ISO on"_s << false << true << u"Auto"_s
                                 << u"Auto"_s;
    QTest::newRow("auto iso bare ON")
        << u"autoiso"_s << u"ON"_s << false << true << u"Auto"_s << u"Auto"_s;
    // With auto off there is no text, which leaves the readout to the ISO value itself.
    QTest::newRow("auto iso off: value next")
        << u"autoiso"_s << u"ISO off"_s << false << true << u"="_s << QString();
}

void TestRules::readoutTexts() {
    QFETCH(QString, kind);
    QFETCH(QString, current);
    QFETCH(bool, failed);
    QFETCH(bool, nikon);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    // Only the compensation readout is tested under varying labels; the other kinds share one that
    // is neither of its two accepted labels.
    const QString label = kind == u"ev"_s         ? u"Exposure Compensation"_s
                          : kind == u"ev-nikon"_s ? u"Exposure Bias Compensation"_s
                                                  : u"Exposure Mode"_s;
    const ReadoutTexts::Reply r = failed ? std::nullopt : reply(current, label);
    std::optional<QString> got;
    QString prefix;
    if (kind == u"aperture"_s) {
        got = ReadoutTexts::aperture(r, nikon);
        prefix = u"F"_s;
    } else if (kind == u"shutter"_s) {
        got = ReadoutTexts::shutterSpeed(r);
    } else if (kind == u"iso"_s) {
        got = ReadoutTexts::iso(r);
        prefix = u"ISO"_s;
    } else if (kind.startsWith(u"ev"_s)) {
        got = ReadoutTexts::exposureCompensation(r);
        prefix = u"EV"_s;
    } else {
        got = ReadoutTexts::nikonAutoIso(r, u"Auto"_s);
    }
    // An empty optional is turned into "=", the table's sign for unchanged, so it cannot be
    // confused with a text that is really empty.
    QCOMPARE(got.value_or(u"="_s), text);
    if (got && !prefix.isEmpty())
        QCOMPARE(ReadoutTexts::afterLast(*got, prefix), stored);
}

// The rows sit on both sides of each step: 24 and 25, 49 and 50, 69 and 70, 99 and 100. The full
// picture needs exactly 100, and the step below it starts at 70, not 75.
void TestRules::battery_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("picture");
    QTest::newRow("placeholder") << u"PropertyDefault"_s << QString();
    QTest::newRow("24") << u"24"_s << u"ico_battery_0"_s;
    QTest::newRow("25") << u"25"_s << u"icon_battery_25"_s;
    QTest::newRow("49") << u"49"_s << u"icon_battery_25"_s;
    QTest::newRow("50") << u"50"_s << u"icon_battery_50"_s;
    QTest::newRow("69") << u"69"_s << u"icon_battery_50"_s;
    QTest::newRow("70") << u"70"_s << u"icon_battery_75"_s;
    QTest::newRow("99") << u"99"_s << u"icon_battery_75"_s;
    QTest::newRow("100") << u"100"_s << u"icon_battery_100"_s;
    // Text that is no number converts to 0, so it gets the lowest picture and level 0; only the
    // placeholder gives no result.
    QTest::newRow("not a number") << u"full"_s << u"ico_battery_0"_s;
}

void TestRules::battery() {
    QFETCH(QString, value);
    QFETCH(QString, picture);
    const auto result = ReadoutTexts::battery(value);
    QCOMPARE(result ? result->picture : QString(), picture);
    if (result)
        QCOMPARE(result->level, value.toLongLong());
}

// A program needs its bit in both masks. 15 has bits 0 to 3 and 31 has bits 0 to 4, so in the
// first row just bit 4 is missing and movie drops out.
void TestRules::featureRule_data() {
    QTest::addColumn<qint64>("feature");
    QTest::addColumn<qint64>("function");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<long>>("enabled");
    QTest::newRow("unknown mode: all but movie")
        << qint64(15) << qint64(31) << u"Canon EOS 80D"_s << u"Odd"_s
        << QList<long>{FeatureModes::kSingle, FeatureModes::kBracketing, FeatureModes::kBulb,
                       FeatureModes::kFocusStacking, FeatureModes::kTimeLapse};
    QTest::newRow("EOS 5D in M: no bulb")
        << qint64(31) << qint64(31) << u"Canon EOS 5D Mark III"_s << u"M"_s
        << QList<long>{FeatureModes::kSingle, FeatureModes::kBracketing,
                       FeatureModes::kFocusStacking, FeatureModes::kTimeLapse,
                       FeatureModes::kMovie};
    // In bulb mode this camera gets bulb although both masks are 0. In the row above, mode M takes
    // bulb away although both masks have all five low bits set.
    QTest::newRow("EOS 5D in bulb mode")
        << qint64(0) << qint64(0) << u"Canon EOS 5D Mark III"_s << u"Bulb"_s
        << QList<long>{FeatureModes::kSingle, FeatureModes::kBulb};
    QTest::newRow("D3200 never brackets")
        << qint64(31) << qint64(31) << u"Nikon D3200"_s << u"M"_s
        << QList<long>{FeatureModes::kSingle, FeatureModes::kBulb, FeatureModes::kFocusStacking,
                       FeatureModes::kTimeLapse, FeatureModes::kMovie};
    // Mask 3 allows bracketing and bulb, but this model loses bulb. The name is found as a whole
    // word in any case, so "D3000" below keeps it.
    QTest::newRow("D300S whole word, any case")
        << qint64(3) << qint64(3) << u"Nikon DSC D300s"_s << u"M"_s
        << QList<long>{FeatureModes::kSingle, FeatureModes::kBracketing};
    QTest::newRow("D300S alone") << qint64(3) << qint64(3) << u"D300S"_s << u"M"_s
                                 << QList<long>{FeatureModes::kSingle, FeatureModes::kBracketing};
    QTest::newRow("D3000 is not D300S")
        << qint64(3) << qint64(3) << u"Nikon D3000"_s << u"M"_s
        << QList<long>{FeatureModes::kSingle, FeatureModes::kBracketing, FeatureModes::kBulb};
    // 31 & 0 is 0, so everything that needs a bit is off and only the single shot is left.
    QTest::newRow("masks must both allow") << qint64(31) << qint64(0) << u"Canon EOS 80D"_s
                                           << u"M"_s << QList<long>{FeatureModes::kSingle};
}

void TestRules::featureRule() {
    QFETCH(qint64, feature);
    QFETCH(qint64, function);
    QFETCH(QString, model);
    QFETCH(QString, mode);
    QFETCH(QList<long>, enabled);
    const QSet<long> got = FeatureEnableRule::enabledModes(feature, function, model, mode);
    // Compared as sets, so the order of the expected modes in a row does not matter.
    QCOMPARE(got, QSet<long>(enabled.cbegin(), enabled.cend()));
    // Every disabled program says why; an enabled one has nothing to say.
    for (long m : {FeatureModes::kBracketing, FeatureModes::kBulb, FeatureModes::kFocusStacking,
                   FeatureModes::kTimeLapse, FeatureModes::kMovie}) {
        // Holds the two functions together: a reason is given exactly when the mode is missing
        // from the enabled set. A new condition in one must therefore also reach the other.
        const QString why = FeatureEnableRule::disabledReason(m, feature, function, model, mode);
        QCOMPARE(why.isEmpty(), got.contains(m));
    }
}

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
