/*
 * Checks the table that says what entering or leaving a feature mode involves, and the rule that
 * decides from a model name whether the movie switch is read. Each data function lists inputs with
 * expected results; the test function of the matching name runs once per row, fetches the input
 * and compares the answer with the row's columns. The lookups are static and take just a number or
 * a name, so the rows need no camera, no set-up and no particular order.
 */
#include "capture/FeatureModeTable.h"

#include <QTest>

using Panel = FeatureModeTable::Panel;
// Test data is stored by metatype, so the enum must be declared as one before addColumn<Panel>()
// and QTEST can carry it.
Q_DECLARE_METATYPE(FeatureModeTable::Panel)

class TestFeatureModeTable : public QObject {
    Q_OBJECT
private slots:
    void entering_data() {
        QTest::addColumn<long>("mode");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("movieEntry");
        QTest::addColumn<Panel>("panel");
        QTest::addColumn<bool>("showPanel");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enterBulb");
        QTest::addColumn<bool>("reload");
        QTest::addColumn<bool>("liveViewOff");
        // Cells follow the order of the addColumn() calls. Mode 101 names the QuickMenu panel but
        // expects showPanel to be false, so a panel value alone does not mean that the panel is
        // opened.
        QTest::newRow("default") << 101L << true << false << Panel::QuickMenu << false << false
                                 << false << false << true;
        QTest::newRow("bulb") << 103L << true << false << Panel::Bulb << true << true << true
                              << false << true;
        QTest::newRow("focus stacking") << 104L << true << false << Panel::FocusStacking << true
                                        << true << false << false << true;
        QTest::newRow("time-lapse")
            << 106L << true << false << Panel::TimeLapse << true << true << false << false << true;
        // Bracketing is the one row that expects reloadPanel, and bulb the one that expects
        // sendEnterBulb. The two bool columns are neighbours, so swapped cells would still
        // compile.
        QTest::newRow("bracketing")
            << 108L << true << false << Panel::Bracketing << true << true << false << true << true;
        // Movie is known yet has no panel, and it is the one known mode here that leaves
        // liveViewOff false.
        QTest::newRow("movie") << 107L << true << true << Panel::None << false << false << false
                               << false << false;
        // Continuous and unknown numbers get only the common steps.
        QTest::newRow("continuous")
            << 102L << false << false << Panel::None << false << false << false << false << false;
        QTest::newRow("unknown") << 999L << false << false << Panel::None << false << false << false
                                 << false << false;
    }
    void entering() {
        QFETCH(long, mode);
        const FeatureModeTable::Entering e = FeatureModeTable::entering(mode);
        QTEST(e.known, "known");
        QTEST(e.movieEntry, "movieEntry");
        QTEST(e.panel, "panel");
        QTEST(e.showPanel, "showPanel");
        QTEST(e.quickMenuChecked, "checked");
        QTEST(e.sendEnterBulb, "enterBulb");
        QTEST(e.reloadPanel, "reload");
        QTEST(e.liveViewOff, "liveViewOff");
    }

    void leaving_data() {
        QTest::addColumn<long>("mode");
        QTest::addColumn<bool>("stopVideo");
        QTest::addColumn<bool>("leaveBulb");
        // Leaving undoes just what entering started: 107 stops video mode, 103 ends bulb, and the
        // other two rows ask for neither.
        QTest::newRow("movie") << 107L << true << false;
        QTest::newRow("bulb") << 103L << false << true;
        QTest::newRow("default") << 101L << false << false;
        QTest::newRow("bracketing") << 108L << false << false;
    }
    void leaving() {
        QFETCH(long, mode);
        const FeatureModeTable::Leaving l = FeatureModeTable::leaving(mode);
        QTEST(l.stopVideoMode, "stopVideo");
        QTEST(l.sendLeaveBulb, "leaveBulb");
    }

    void readsMovieSwitch_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("reads");
        // The model is matched word by word without regard to case: "NIKON D850" contains the word
        // D850, while D8500 and Z62 merely begin with a listed name.
        QTest::newRow("D850") << QStringLiteral("NIKON D850") << true;
        QTest::newRow("lower case") << QStringLiteral("nikon z7") << true;
        QTest::newRow("Z6 word") << QStringLiteral("NIKON Z6") << true;
        // Three words: none of them is "Z6".
        QTest::newRow("Z 6 split") << QStringLiteral("NIKON Z 6") << false;
        QTest::newRow("substring only") << QStringLiteral("NIKON D8500") << false;
        QTest::newRow("Z62 prefix") << QStringLiteral("NIKON Z62") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void readsMovieSwitch() {
        QFETCH(QString, model);
        QTEST(FeatureModeTable::readsMovieSwitch(model), "reads");
    }
};

// The guiless main creates a QCoreApplication, which is enough for plain lookups.
QTEST_GUILESS_MAIN(TestFeatureModeTable)
#include "tst_featuremodetable.moc"
