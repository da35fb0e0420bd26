/*
 * Checks the stored form of the panel choices from both sides. One test puts a ready preference
 * file in place and loads it through the choice types, another saves through those types and looks
 * at the raw keys with its own QSettings. The table at the end stores raw variants through
 * ZUNODefaults and loads them as typed values. The tests share one settings file, which is emptied
 * before each of them, and its path has to be taken after the user stores were isolated.
 */
#include "TestSandbox.h"
#include "base/ZUNODefaults.h"
#include "programs/ProgramPanelChoices.h"

#include <QSettings>
#include <QtTest>

using namespace Qt::StringLiterals;

// The program panels' last choices as typed values: a preference file of an
// earlier build reads into them, what they save is in the form that build
// stored, and values out of range or never stored read as nothing.
class TestPanelChoices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Must come first: the path noted below is later overwritten with the fixture, so it has
        // to lie in the isolated store and not in the user's own settings.
        isolateUserStores();
        m_settingsPath = store()->fileName();
    }
    void init() { store()->clear(); }

    void readsAFileOfAnEarlierBuild() {
        const QString fixture = QFINDTESTDATA("../base/data/preferences-before-table.conf");
        QVERIFY(!fixture.isEmpty());
        QVERIFY(placeCopy(fixture, m_settingsPath));
        // Drops what the store keeps in memory, as a new process would start.
        ZUNODefaults::setStoreName(QString::fromLatin1(ZUNODefaults::kApplicationName));

        const BracketingChoices bracketing = BracketingChoices::load();
        QCOMPARE(bracketing.property, u"Shutter Speed"_s);
        QCOMPARE(bracketing.step, u"1"_s);
        QCOMPARE(bracketing.shots, u"5"_s);
        const std::optional<TimeLapseChoices> timeLapse = TimeLapseChoices::load();
        QVERIFY(timeLapse);
        // frames is an optional inside an optional result. The outer one tells whether anything
        // was stored, the inner one whether the stored count was usable.
        QCOMPARE(timeLapse->frames, std::optional<qint64>(120));
        QCOMPARE(timeLapse->delaySeconds, 65);
        QCOMPARE(timeLapse->intervalSeconds, 30);
        const FocusStackingChoices stacking = FocusStackingChoices::load();
        QCOMPARE(stacking.number, u"10"_s);
        QCOMPARE(stacking.step, u"5"_s);
        const BulbChoices bulb = BulbChoices::load();
        QCOMPARE(bulb.minutes, 2);
        QCOMPARE(bulb.seconds, 30);
    }

    // An earlier build reading the file finds what it wrote itself.
    void savesInTheStoredFormOfEarlierBuilds() {
        // The second pair of parentheses is needed because the preprocessor would otherwise split
        // the macro's argument at the commas between the braces.
        QVERIFY((BracketingChoices{u"ISO"_s, u"1/3"_s, u"7"_s}.save()));
        QVERIFY((TimeLapseChoices{12, 3725, 90}.save()));
        QVERIFY((FocusStackingChoices{u"20"_s, u"3"_s}.save()));
        QVERIFY((BulbChoices{59, 7}.save()));

        const auto settings = store();
        QCOMPARE(
            settings->value(u"ZUNOBracketingSettings"_s).toMap(),
            (QVariantMap{{u"property"_s, u"ISO"_s}, {u"step"_s, u"1/3"_s}, {u"shots"_s, u"7"_s}}));
        // Delay and interval are stored as plain counts of seconds: 3725 stands for 1 hour, 2
        // minutes and 5 seconds.
        QCOMPARE(settings->value(u"ZUNOTimeLapseSettings"_s).toMap(),
                 (QVariantMap{{u"frames"_s, qint64(12)},
                              {u"delay"_s, qint64(3725)},
                              {u"interval"_s, qint64(90)}}));
        QCOMPARE(settings->value(u"ZUNOFocusStackNumber"_s).toString(), u"20"_s);
        QCOMPARE(settings->value(u"ZUNOFocusStackStep"_s).toString(), u"3"_s);
        QCOMPARE(settings->value(u"ZUNOBulbMinutes"_s).toInt(), 59);
        QCOMPARE(settings->value(u"ZUNOBulbSeconds"_s).toInt(), 7);
    }

    void nothingStoredReadsAsNothing() {
        // The types differ in how they say that nothing is stored: the time-lapse gives no object,
        // the others an object with empty texts or zeros. A bulb time of 0 minutes thus looks the
        // same stored or not.
        QVERIFY(!TimeLapseChoices::load());
        QVERIFY(BracketingChoices::load().property.isEmpty());
        QVERIFY(FocusStackingChoices::load().number.isNull());
        QCOMPARE(BulbChoices::load().minutes, 0);
    }

    void valuesOutOfRangeAreDropped_data() {
        QTest::addColumn<QVariant>("frames");
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<std::optional<qint64>>("framesRead");
        QTest::addColumn<int>("minutesRead");
        // The rows sit right on the limits. 100000 frames and 59 minutes are kept, 100001 and 60
        // are dropped, and so are 0 frames and -1 minutes. A number stored as text is accepted,
        // other text reads as nothing.
        QTest::newRow("in range") << QVariant(100000) << QVariant(59)
                                  << std::optional<qint64>(100000) << 59;
        QTest::newRow("too many") << QVariant(100001) << QVariant(60) << std::optional<qint64>()
                                  << 0;
        QTest::newRow("below") << QVariant(0) << QVariant(-1) << std::optional<qint64>() << 0;
        QTest::newRow("text") << QVariant(u"12"_s) << QVariant(u"4"_s) << std::optional<qint64>(12)
                              << 4;
        QTest::newRow("garbage") << QVariant(u"many"_s) << QVariant(u"x"_s)
                                 << std::optional<qint64>() << 0;
    }
    void valuesOutOfRangeAreDropped() {
        QFETCH(QVariant, frames);
        QFETCH(QVariant, minutes);
        QFETCH(std::optional<qint64>, framesRead);
        QFETCH(int, minutesRead);
        // The map holds the frames alone, without delay or interval. Loading must still give an
        // object, even if the frames in it are dropped.
        QVERIFY(ZUNODefaults::setTimeLapseChoices(QVariantMap{{u"frames"_s, frames}}));
        QVERIFY(ZUNODefaults::setBulbMinutes(minutes));
        const std::optional<TimeLapseChoices> timeLapse = TimeLapseChoices::load();
        QVERIFY(timeLapse);
        QCOMPARE(timeLapse->frames, framesRead);
        QCOMPARE(BulbChoices::load().minutes, minutesRead);
    }

private:
    // Opens the same file the application uses, by organization and application name, but through
    // a separate object, so that the tests do not see the store through the code under test.
    static std::unique_ptr<QSettings> store() {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QString::fromLatin1(ZUNODefaults::kOrganizationName),
                                           QString::fromLatin1(ZUNODefaults::kApplicationName));
    }
    QString m_settingsPath;
};

QTEST_GUILESS_MAIN(TestPanelChoices)
#include "tst_panelchoices.moc"
