/*
 * Checks the exposure aids of the tool drawer through what a user can touch and see: keys,
 * buttons, tips and the legend. init() clears the stored settings and puts a new drawer into an
 * active window, so each test starts from the defaults. The key tests press keys on that window
 * and compare the stored setting, the drawer's buttonTag signal and the button, which have to
 * agree. Further tests cover a drawer built from settings stored earlier and the place of the
 * waveform panel, which is tested without a drawer.
 */
#include "ScreenTest.h"
#include "TestSandbox.h"

#include "base/ZUNODefaults.h"
#include "screens/capture/FalseColourLegendView.h"
#include "screens/capture/ToolDrawerView.h"
#include "screens/capture/WaveformPanelView.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
using Getter = std::function<QVariant()>;
}
// Lets a std::function serve as a column of the data table. The macro specialises a Qt template,
// so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Getter)

// The exposure aids' tools in the drawer: their keys, their buttons and the
// legend, in a window of their own.
class TestAidDrawer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void keysToggleAndAdjustTheAids_data();
    void keysToggleAndAdjustTheAids();
    void keysRestWhileTheLiveToolsAreHidden();
    void buttonsShowTheStoredStateAndTheLegend();
    void waveformPanelSitsBelowTheHistogram();

private:
    // Owns the drawer as its parent, so m_drawer is valid until init() puts a new window here and
    // sets the pointer again.
    std::unique_ptr<QWidget> m_window;
    ToolDrawerView* m_drawer = nullptr;
};

void TestAidDrawer::initTestCase() {
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
}

void TestAidDrawer::init() {
    // Stored values survive from one test to the next. Clearing them brings back the defaults that
    // the data table lists as "before", and it has to happen before the drawer is built because a
    // new drawer shows what is stored.
    for (const char* key :
         {ZUNODefaults::kZebrasKey, ZUNODefaults::kZebraLevelKey, ZUNODefaults::kZebraShadowsKey,
          ZUNODefaults::kFalseColourKey, ZUNODefaults::kWaveformKey,
          ZUNODefaults::kWaveformParadeKey, ZUNODefaults::kOverlayKey,
          ZUNODefaults::kOverlayOpacityKey, ZUNODefaults::kOverlayDifferenceKey})
        ZUNODefaults::setAndSyncObject(QVariant(), QString::fromLatin1(key));
    m_window = std::make_unique<QWidget>();
    m_window->resize(700, 200);
    m_drawer = new ToolDrawerView(m_window.get());
    m_drawer->move(0, 60);
    // The aids' keys do nothing while the live tools are hidden, so they are shown before any test
    // presses one.
    m_drawer->setLiveToolsVisible(true);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Each row names a key, the button whose report is expected, and a setting with its value before
// and after the press. The setting is a function because it has to be read twice. The type of the
// values matters too: a qint64 marks a level and a bool a switch, and the test chooses its further
// checks by that.
void TestAidDrawer::keysToggleAndAdjustTheAids_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("tag");
    QTest::addColumn<Getter>("setting");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");
    const int none = Qt::NoModifier;
    using D = ZUNODefaults;
    QTest::newRow("Z: zebras") << int(Qt::Key_Z) << none << int(ToolDrawerView::Zebras)
                               << Getter([] { return QVariant(D::zebras()); }) << QVariant(false)
                               << QVariant(true);
    // With Shift the key changes a second setting of the same aid, so the tag stays that of the
    // aid's one button.
    QTest::newRow("shift Z: shadow zebras")
        << int(Qt::Key_Z) << int(Qt::ShiftModifier) << int(ToolDrawerView::Zebras)
        << Getter([] { return QVariant(D::zebraShadows()); }) << QVariant(false) << QVariant(true);
    // The zebra level moves by 1 for each press, from 95 to 96 here and to 94 in the next row; the
    // overlay's opacity moves by 10, from 50 to 60 or 40.
    QTest::newRow("alt up: zebra level")
        << int(Qt::Key_Up) << int(Qt::AltModifier) << int(ToolDrawerView::Zebras)
        << Getter([] { return QVariant(D::zebraLevel()); }) << QVariant(qint64(95))
        << QVariant(qint64(96));
    QTest::newRow("alt down: zebra level")
        << int(Qt::Key_Down) << int(Qt::AltModifier) << int(ToolDrawerView::Zebras)
        << Getter([] { return QVariant(D::zebraLevel()); }) << QVariant(qint64(95))
        << QVariant(qint64(94));
    QTest::newRow("F: false colour")
        << int(Qt::Key_F) << none << int(ToolDrawerView::FalseColour)
        << Getter([] { return QVariant(D::falseColour()); }) << QVariant(false) << QVariant(true);
    QTest::newRow("W: waveform") << int(Qt::Key_W) << none << int(ToolDrawerView::Waveform)
                                 << Getter([] { return QVariant(D::waveform()); })
                                 << QVariant(false) << QVariant(true);
    QTest::newRow("shift W: parade")
        << int(Qt::Key_W) << int(Qt::ShiftModifier) << int(ToolDrawerView::Waveform)
        << Getter([] { return QVariant(D::waveformParade()); }) << QVariant(false)
        << QVariant(true);
    QTest::newRow("O: overlay") << int(Qt::Key_O) << none << int(ToolDrawerView::Overlay)
                                << Getter([] { return QVariant(D::overlay()); }) << QVariant(false)
                                << QVariant(true);
    QTest::newRow("shift O: difference")
        << int(Qt::Key_O) << int(Qt::ShiftModifier) << int(ToolDrawerView::Overlay)
        << Getter([] { return QVariant(D::overlayDifference()); }) << QVariant(false)
        << QVariant(true);
    QTest::newRow("]: more opacity")
        << int(Qt::Key_BracketRight) << none << int(ToolDrawerView::Overlay)
        << Getter([] { return QVariant(D::overlayOpacity()); }) << QVariant(qint64(50))
        << QVariant(qint64(60));
    QTest::newRow("[: less opacity")
        << int(Qt::Key_BracketLeft) << none << int(ToolDrawerView::Overlay)
        << Getter([] { return QVariant(D::overlayOpacity()); }) << QVariant(qint64(50))
        << QVariant(qint64(40));
}

void TestAidDrawer::keysToggleAndAdjustTheAids() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, tag);
    QFETCH(Getter, setting);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);
    QSignalSpy reported(m_drawer, &ToolDrawerView::buttonTag);
    // Confirms the starting value first; without it a setting that was already at its final value
    // would pass with no key handled.
    QCOMPARE(setting(), before);
    QTest::keyClick(m_window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(setting(), after);
    // Exactly one report: a key handled twice would toggle the aid back or move a level by two
    // steps.
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0).at(0).toInt(), tag);
    // The report carries whether the aid is on; the button shows it.
    QPushButton* tool = m_drawer->button(ToolDrawerView::Tag(tag));
    // Compared with the button and not with true, because a row that changes a level or a variant
    // does not say whether the aid itself is on.
    QCOMPARE(reported.at(0).at(1).toInt() != 0, tool->isChecked());
    // A level moved by a key reads in the button's tip.
    if (after.typeId() == QMetaType::LongLong)
        QVERIFY2(tool->toolTip().contains(after.toString() + u" %"_s), qPrintable(tool->toolTip()));
    // Holds for the plain Z, F, W and O rows, where the setting is the aid's own switch. The
    // second press has to bring back the old value. With Shift the setting is a variant, so the
    // button's state does not follow from it.
    if (modifiers == Qt::NoModifier && after.typeId() == QMetaType::Bool) {
        QVERIFY(tool->isChecked());
        QVERIFY(tool->property("imageName").toString().endsWith(u"_selected"_s));
        QTest::keyClick(m_window.get(), Qt::Key(key));
        QCOMPARE(setting(), before);
        QVERIFY(!tool->isChecked());
    }
}

void TestAidDrawer::keysRestWhileTheLiveToolsAreHidden() {
    m_drawer->setLiveToolsVisible(false);
    QSignalSpy reported(m_drawer, &ToolDrawerView::buttonTag);
    // Takes the sequences from the drawer's own table, so a key added there is covered without a
    // change here.
    for (const ToolDrawerView::AidKey& key : ToolDrawerView::aidKeys())
        QTest::keySequence(m_window.get(), key.keys);
    QCOMPARE(reported.count(), 0);
    QVERIFY(!ZUNODefaults::zebras() && !ZUNODefaults::overlay());
    m_drawer->setLiveToolsVisible(true);
    // The same window now reacts to Z, which shows that the silence before came from the hidden
    // tools and not from keys getting lost.
    QTest::keyClick(m_window.get(), Qt::Key_Z);
    QCOMPARE(reported.count(), 1);
}

void TestAidDrawer::buttonsShowTheStoredStateAndTheLegend() {
    // Remembered: a new drawer shows what was stored.
    ZUNODefaults::setWaveform(true);
    ZUNODefaults::setFalseColour(true);
    // This drawer has no parent and is never shown, so the checks below ask isHidden(), which
    // tells whether the legend itself was hidden; isVisible() would be false either way.
    ToolDrawerView drawer;
    QVERIFY(drawer.button(ToolDrawerView::Waveform)->isChecked());
    QVERIFY(!drawer.button(ToolDrawerView::Zebras)->isChecked());
    // The legend shows with the live tools only; the live-view area places
    // it, so the drawer keeps its size and its strip in the middle.
    QVERIFY(drawer.legend()->isHidden());
    const int shut = drawer.height();
    drawer.setLiveToolsVisible(true);
    QVERIFY(!drawer.legend()->isHidden());
    QCOMPARE(drawer.height(), shut);
    // Says that the strip is centred, allowing for bottom() being the last pixel inside the
    // rectangle. For a height of 60 and a strip of 40, the strip runs from 10 to 49, and 60 - 49
    // equals 60 - 50 + 1, which is 11.
    QCOMPARE(drawer.height() - drawer.strip()->geometry().bottom(),
             shut - (shut + ToolDrawerView::kStripHeight) / 2 + 1);
    // Beside the drawer in the window holding it, not inside it.
    QCOMPARE(m_drawer->legend()->parentWidget(), m_window.get());
    QVERIFY(!drawer.legend()->accessibleDescription().isEmpty());
    // Pressing the button turns false colour off and the legend goes.
    drawer.button(ToolDrawerView::FalseColour)->click();
    // The click has to reach the stored setting as well as the legend, since the next drawer is
    // built from what is stored.
    QVERIFY(!ZUNODefaults::falseColour());
    QVERIFY(drawer.legend()->isHidden());
    QCOMPARE(drawer.height(), shut);
    // Every aid's tip names its keys.
    for (auto tag : {ToolDrawerView::Zebras, ToolDrawerView::FalseColour, ToolDrawerView::Waveform,
                     ToolDrawerView::Overlay})
        QVERIFY2(drawer.button(tag)->toolTip().contains(u'('),
                 qPrintable(drawer.button(tag)->toolTip()));
    // The open drawer with its legend, to look at.
    m_drawer->perform(ToolDrawerView::FalseColour, ToolDrawerView::AidAction::Toggle);
    m_drawer->perform(ToolDrawerView::Zebras, ToolDrawerView::AidAction::Toggle);
    m_drawer->direictionAction();
    // The strip slides, and x = 0 is where it rests when open; saving earlier would catch it on
    // its way.
    QVERIFY(QTest::qWaitFor([&] { return m_drawer->strip()->x() == 0; }, 5000));
    QVERIFY(ScreenTest::saveScreenshot(*m_window, u"aid_drawer_legend"_s));
}

void TestAidDrawer::waveformPanelSitsBelowTheHistogram() {
    WaveformPanelView panel;
    panel.layoutIn(QSize(1000, 700), QRect());
    // Without a histogram the panel takes the upper right corner, 10 pixels from both edges: 1000
    // - 10 - 200 puts its left side at 790.
    QCOMPARE(panel.geometry(), QRect(1000 - 10 - 200, 10, 200, 100));
    const QRect histogram(790, 10, 200, 100);
    panel.layoutIn(QSize(1000, 700), histogram);
    // The histogram covers the panel's usual place exactly. Its bottom() is 10 + 100 - 1 = 109, so
    // the panel has to start at 110 or lower, with its right side still at 989.
    QVERIFY(panel.geometry().top() > histogram.bottom());
    QCOMPARE(panel.geometry().right(), histogram.right());
    QSignalSpy asked(&panel, &WaveformPanelView::modeSwitchAsked);
    panel.show();
    QTest::mouseClick(&panel, Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
}

QTEST_MAIN(TestAidDrawer)
#include "tst_aiddrawer.moc"
