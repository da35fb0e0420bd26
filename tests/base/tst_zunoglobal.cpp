/*
 * Checks ZUNOGlobal with Qt Test: the shooting-mode table, the exposure controls a program and a
 * camera jointly permit, bracketing choices and shutter-speed text. Table-driven tests come in
 * pairs: a _data function fills rows, and its partner runs once per row, fetching columns by name.
 * Lookups such as searchModel are checked by argument and result alone, while the mode, mask and
 * bracketing tests write to the one sharedInstance and read back. That object keeps its state
 * between test functions, so each test that uses it sets the value it depends on first.
 */
#include "TestSandbox.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"

#include <QStandardPaths>
#include <QTest>
#include <QThread>

using ControlList = QList<int>;
using OptionalList = std::optional<QStringList>;
// QFETCH and addColumn carry values through the meta-type system, which has to be told about this
// std::optional alias. QList<int> needs no such line because Qt handles lists of known types
// itself. The macro must stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(OptionalList)

namespace {
// Exposure control numbers.
enum { Program, Shutter, Aperture, Iso, Compensation, WhiteBalance, Drive, Metering, Format };
} // namespace

// Qt Test finds the private slots through the meta-object and pairs a test with its rows purely by
// the _data suffix, so renaming one half means renaming the other.
class TestZUNOGlobal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void searchModel_data();
    void searchModel();
    void allowedControls_data();
    void allowedControls();
    void controlNeedsCameraCapability();
    void icons();
    void currentProgramMasks_data();
    void currentProgramMasks();
    void movieMode();
    void bracketingProperties_data();
    void bracketingProperties();
    void nikonShutterSpeed_data();
    void nikonShutterSpeed();
    void fieldsSharedAcrossThreads();
};

// Qt Test calls this slot before the first test, so the isolation is in place before
// bracketingProperties stores camera models.
void TestZUNOGlobal::initTestCase() {
    isolateUserStores();
}

// Only A_DEP is matched as a substring; the other names must match whole and in the same case. So
// "Mode A_DEP x" finds its row, while "av" and "Bulb mode" both fall to the unknown row with
// feature mask 28.
void TestZUNOGlobal::searchModel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<qint64>("featureMask");

    QTest::newRow("A_DEP") << "A_DEP"
                           << "ico_mode_adep_blue" << qint64(25);
    QTest::newRow("A_DEP with more text") << "A_DEP2"
                                          << "ico_mode_adep_blue" << qint64(25);
    QTest::newRow("A_DEP inside a name") << "Mode A_DEP x"
                                         << "ico_mode_adep_blue" << qint64(25);
    QTest::newRow("Av") << "Av"
                        << "ico_mode_av_blue" << qint64(29);
    QTest::newRow("AV is its own row") << "AV"
                                       << "ico_mode_av_blue" << qint64(29);
    QTest::newRow("av in lower case") << "av"
                                      << "ico_mode_unknown_blue" << qint64(28);
    QTest::newRow("empty name") << ""
                                << "ico_mode_unknown_blue" << qint64(28);
    // The icon name is not simply the mode name: here the blank becomes an underscore, and Movie
    // below maps to a "video" icon.
    QTest::newRow("name with a blank") << "Night Portrait"
                                       << "ico_mode_night_portrait_blue" << qint64(24);
    QTest::newRow("no substring match for others") << "Bulb mode"
                                                   << "ico_mode_unknown_blue" << qint64(28);
    QTest::newRow("Bulb") << "Bulb"
                          << "ico_mode_bulb_blue" << qint64(2);
    QTest::newRow("Movie") << "Movie"
                           << "ico_mode_video_blue" << qint64(0);
}

void TestZUNOGlobal::searchModel() {
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QFETCH(qint64, featureMask);

    const QVariantList row = ZUNOGlobal::searchModel(name);
    // The size is checked before the at() calls, which assert on an index out of range. A failed
    // QCOMPARE returns from the function, so they are not reached with a short row.
    QCOMPARE(row.size(), 5);
    QCOMPARE(row.at(ZUNOGlobal::HighlightedIcon).toString(), icon);
    QCOMPARE(row.at(ZUNOGlobal::FeatureMask).toLongLong(), featureMask);
}

void TestZUNOGlobal::allowedControls_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<ControlList>("allowed");

    const ControlList all{Program,      Shutter, Aperture, Iso,   Compensation,
                          WhiteBalance, Drive,   Metering, Format};
    // Keeps the ascending order of the full list. That matters because QList equality compares
    // position by position, and allowedControls collects its result in ascending order too.
    const auto allBut = [&](ControlList excluded) {
        ControlList result;
        for (int c : all) {
            if (!excluded.contains(c))
                result.append(c);
        }
        return result;
    };
    QTest::newRow("M") << "M" << allBut({Compensation});
    QTest::newRow("Manual") << "Manual" << allBut({Compensation});
    QTest::newRow("Av") << "Av" << allBut({Shutter});
    QTest::newRow("A") << "A" << allBut({Shutter});
    QTest::newRow("Tv") << "Tv" << allBut({Aperture});
    QTest::newRow("S") << "S" << allBut({Aperture});
    QTest::newRow("P") << "P" << allBut({Shutter, Aperture});
    QTest::newRow("A_DEP") << "A_DEP" << allBut({Shutter, Aperture});
    QTest::newRow("Bulb") << "Bulb" << allBut({Shutter, Aperture});
    // The Movie property mask listed in currentProgramMasks_data is 617 = 512 + 64 + 32 + 8 + 1.
    // Reading control c from bit 9 - c gives controls 0, 3, 4 and 6, which are the four named
    // here. Bit 0 would belong to control 9, which lies outside the enum.
    QTest::newRow("Movie") << "Movie" << ControlList{Program, Iso, Compensation, Drive};
    QTest::newRow("Auto") << "Auto" << ControlList{Program, Metering};
    QTest::newRow("Portrait") << "Portrait" << ControlList{Program, Metering};
    QTest::newRow("Custom2") << "Custom2" << ControlList{Program};
    QTest::newRow("not in the table") << "Scene" << ControlList{Program};
}

void TestZUNOGlobal::allowedControls() {
    QFETCH(QString, program);
    QFETCH(ControlList, allowed);

    // The two masks number their bits in opposite directions. The camera mask uses bit c for
    // control c, while the program masks fit bit 9 - c: Av has 767 = 1023 - 256, so bit 8 is clear
    // and Shutter, control 1, is refused.
    const qint64 mask = ZUNOGlobal::searchModel(program).at(ZUNOGlobal::PropertyMask).toLongLong();
    // A camera that can set everything.
    const qint64 everything = 511;
    ControlList result;
    // Runs one step past each end of the enum. Both -1 and 9 must be refused, since no expected
    // list contains them; 511 covers only bits 0 to 8, so the camera mask offers nothing for 9.
    for (int c = -1; c <= 9; ++c) {
        if (ZUNOGlobal::isExposureControlAllowed(mask, everything, c))
            result.append(c);
    }
    QCOMPARE(result, allowed);
}

void TestZUNOGlobal::controlNeedsCameraCapability() {
    // 991 is 1023 - 32, so only bit 5 of the ten is clear, which is Compensation (9 - 4). Aperture
    // and Program are therefore permitted by the program and fail below only because the camera
    // status lacks their bits.
    const qint64 manual = 991;
    // Camera offers only shutter speed and ISO.
    const qint64 status = (1 << Shutter) | (1 << Iso);
    QVERIFY(ZUNOGlobal::isExposureControlAllowed(manual, status, Shutter));
    QVERIFY(ZUNOGlobal::isExposureControlAllowed(manual, status, Iso));
    QVERIFY(!ZUNOGlobal::isExposureControlAllowed(manual, status, Aperture));
    QVERIFY(!ZUNOGlobal::isExposureControlAllowed(manual, status, Program));
    // The camera's capability alone is not enough.
    QVERIFY(!ZUNOGlobal::isExposureControlAllowed(991, 511, Compensation));
}

// With true the plain icon name is expected, and with false the "_white" one. "Manual" is the
// exception: it gives the plain name for both flags, unlike "M".
void TestZUNOGlobal::icons() {
    QCOMPARE(ZUNOGlobal::shootingModeIcon("M", true), QString("ico_mode_m"));
    QCOMPARE(ZUNOGlobal::shootingModeIcon("M", false), QString("ico_mode_m_white"));
    QCOMPARE(ZUNOGlobal::shootingModeIcon("Manual", true), QString("ico_mode_m"));
    QCOMPARE(ZUNOGlobal::shootingModeIcon("Manual", false), QString("ico_mode_m"));
    QCOMPARE(ZUNOGlobal::shootingModeIcon("Flash Off", false), QString("ico_mode_flash_off_white"));
    QCOMPARE(ZUNOGlobal::shootingModeIcon("xyz", false), QString("ico_mode_unknown_white"));
}

void TestZUNOGlobal::currentProgramMasks_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("properties");
    QTest::addColumn<qint64>("feature");
    QTest::addColumn<qint64>("hdr");

    QTest::newRow("M") << "M" << qint64(991) << qint64(31) << qint64(7);
    QTest::newRow("Av") << "Av" << qint64(767) << qint64(29) << qint64(8);
    QTest::newRow("A_DEP variant") << "A_DEP1" << qint64(639) << qint64(25) << qint64(8);
    QTest::newRow("Tv") << "Tv" << qint64(895) << qint64(28) << qint64(0);
    QTest::newRow("Green") << "Green" << qint64(517) << qint64(20) << qint64(0);
    QTest::newRow("Automatic (No Flash)")
        << "Automatic (No Flash)" << qint64(517) << qint64(24) << qint64(0);
    QTest::newRow("Movie") << "Movie" << qint64(617) << qint64(0) << qint64(0);
    QTest::newRow("Custom") << "Custom" << qint64(512) << qint64(24) << qint64(0);
    QTest::newRow("Bulb") << "Bulb" << qint64(639) << qint64(2) << qint64(0);
    QTest::newRow("unknown name uses the unknown row")
        << "Scene" << qint64(512) << qint64(28) << qint64(0);
}

// One setShootingMode call must be enough to make all three getters answer for the new mode. Rows
// run in sequence on the same object, so a mask left over from the previous row would show up as a
// mismatch.
void TestZUNOGlobal::currentProgramMasks() {
    QFETCH(QString, mode);
    QFETCH(qint64, properties);
    QFETCH(qint64, feature);
    QFETCH(qint64, hdr);

    ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    global.setShootingMode(mode);
    QCOMPARE(global.shootingModeProperties(), properties);
    QCOMPARE(global.shootingModeFeature(), feature);
    QCOMPARE(global.shootingModeHDR(), hdr);
}

// The comparison is exact: a lower-case first letter or a trailing blank already makes the mode
// something other than Movie.
void TestZUNOGlobal::movieMode() {
    ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    global.setShootingMode("Movie");
    QVERIFY(global.cameraIsMovieMode());
    global.setShootingMode("movie");
    QVERIFY(!global.cameraIsMovieMode());
    global.setShootingMode("Movie ");
    QVERIFY(!global.cameraIsMovieMode());
}

// Bit i of the mask selects entry i of the list Aperture, Shutter, ISO, Exposure, so 7 gives the
// first three and 8 only the last. An empty optional is distinct from an empty list: the first is
// expected for D3200, D3100 and 1000D bodies whatever the mask, the second for a zero mask on
// other models.
void TestZUNOGlobal::bracketingProperties_data() {
    QTest::addColumn<QString>("cameraModel");
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<OptionalList>("expected");

    QTest::newRow("M brackets aperture, shutter, ISO")
        << "Canon EOS 80D" << qint64(7) << OptionalList(QStringList{"Aperture", "Shutter", "ISO"});
    QTest::newRow("Av brackets exposure")
        << "Nikon D750" << qint64(8) << OptionalList(QStringList{"Exposure"});
    QTest::newRow("every property")
        << "Nikon D750" << qint64(15)
        << OptionalList(QStringList{"Aperture", "Shutter", "ISO", "Exposure"});
    // 0x32 sets bits 1, 4 and 5. Only bit 1 falls inside the four-entry list, which leaves
    // Shutter.
    QTest::newRow("bits past the list ignored")
        << "Nikon D750" << qint64(0x32) << OptionalList(QStringList{"Shutter"});
    QTest::newRow("empty mask gives an empty list")
        << "Canon EOS 80D" << qint64(0) << OptionalList(QStringList{});
    QTest::newRow("no stored model") << "" << qint64(4) << OptionalList(QStringList{"ISO"});
    QTest::newRow("D3200") << "Nikon D3200" << qint64(7) << OptionalList();
    QTest::newRow("D3100") << "Nikon D3100" << qint64(8) << OptionalList();
    QTest::newRow("1000D") << "Canon EOS 1000D" << qint64(15) << OptionalList();
    QTest::newRow("D3200 anywhere in the text") << "NikonD3200X" << qint64(1) << OptionalList();
    QTest::newRow("D3300 can bracket")
        << "Nikon D3300" << qint64(1) << OptionalList(QStringList{"Aperture"});
}

void TestZUNOGlobal::bracketingProperties() {
    QFETCH(QString, cameraModel);
    QFETCH(qint64, mask);
    QFETCH(OptionalList, expected);

    // The model must be stored before initHdrVlidePropertys runs, as the result depends on it. An
    // empty column stands for no model and is passed as an invalid QVariant rather than an empty
    // string.
    ZUNODefaults::setCameraModel(cameraModel.isEmpty() ? QVariant() : QVariant(cameraModel));
    ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    // Plants a value that no row expects, so the check fails if initialisation leaves the old list
    // in place, including where the outcome should be an empty optional.
    global.setHdrValidPropertys(QStringList{"stale"});
    global.initHdrVlidePropertys(mask);
    QCOMPARE(global.hdrValidPropertys(), expected);
}

// Values of one or more are shown as a decimal, smaller ones as 1 over the inverse: 10/25 becomes
// 1/2.5. Text that cannot be converted, such as a zero on either side, comes back unchanged.
void TestZUNOGlobal::nikonShutterSpeed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("already a fraction") << "1/125"
                                        << "1/125";
    QTest::newRow("long exposure") << "300/10"
                                   << "30.0";
    QTest::newRow("short exposure") << "10/25"
                                    << "1/2.5";
    QTest::newRow("equal parts") << "10/10"
                                 << "1.0";
    QTest::newRow("one third") << "10/30"
                               << "1/3.0";
    QTest::newRow("rounded") << "10/3"
                             << "3.3";
    // 10/8 is 1.25, which binary floating point holds exactly, so it is a true tie and goes to the
    // even digit, giving 1.2. By the same rule 3.75 below becomes 3.8.
    QTest::newRow("half rounds to even like printf") << "10/8"
                                                     << "1.2";
    QTest::newRow("half rounds to even below one") << "8/10"
                                                   << "1/1.2";
    QTest::newRow("three quarters") << "30/8"
                                    << "3.8";
    QTest::newRow("bulb") << "10/65535"
                          << "Bulb";
    QTest::newRow("bulb wins over the numbers") << "70000/65535"
                                                << "Bulb";
    // A leading part of 1 takes precedence over the 65535 test, so this stays a fraction while
    // 10/65535 turns into Bulb.
    QTest::newRow("fraction ending in 65535 kept") << "1/65535"
                                                   << "1/65535";
    QTest::newRow("no slash") << "30"
                              << "30";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("bulb text without slash") << "65535"
                                             << "65535";
    QTest::newRow("extra parts ignored") << "13/10/7"
                                         << "1.3";
    QTest::newRow("first part 1 with extra parts") << "1/3/4"
                                                   << "1/3/4";
    QTest::newRow("zero denominator kept") << "10/0"
                                           << "10/0";
    QTest::newRow("zero numerator kept") << "0/10"
                                         << "0/10";
    QTest::newRow("no numbers kept") << "abc/def"
                                     << "abc/def";
    QTest::newRow("numbers with text") << "25s/10"
                                       << "2.5";
}

void TestZUNOGlobal::nikonShutterSpeed() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ZUNOGlobal::nikonConvertShutterSpeed(text), shown);
}

void TestZUNOGlobal::fieldsSharedAcrossThreads() {
    ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    QCOMPARE(&ZUNOGlobal::sharedInstance(), &global);

    // The link thread writes while the GUI thread reads; every read must see
    // one of the written values whole.
    const QString first = QStringLiteral("Av");
    const QString second = QStringLiteral("Automatic (No Flash)");
    // Set before the writer starts, so the first read already returns one of the two accepted
    // values. The two strings differ in length and content, which makes a mixed read recognisable.
    global.setShootingMode(second);
    // The lambda borrows global, first and second by reference, so the thread must end before this
    // function returns.
    QThread* writer = QThread::create([&] {
        for (int i = 0; i < 20000; ++i)
            global.setShootingMode(i % 2 ? first : second);
    });
    writer->start();
    bool whole = true;
    while (!writer->isFinished()) {
        const QString mode = global.shootingMode();
        // Failures are only recorded here. A QVERIFY inside the loop would return at once, leaving
        // the thread running with references to dead locals.
        whole = whole && (mode == first || mode == second);
    }
    // Joining comes before delete because destroying a QThread that is still running aborts the
    // program.
    writer->wait();
    delete writer;
    QVERIFY(whole);
    // The last pass has i = 19999, which is odd, so the writer finishes on first.
    QCOMPARE(global.shootingMode(), first);
    QCOMPARE(global.totoalProperty(), (QStringList{"Aperture", "Shutter", "ISO", "Exposure"}));
}

// The guiless main creates a QCoreApplication, which is enough because the icon tests compare
// names and load no images. The moc include after it is needed because a Q_OBJECT class is defined
// in this source file.
QTEST_GUILESS_MAIN(TestZUNOGlobal)
#include "tst_zunoglobal.moc"
