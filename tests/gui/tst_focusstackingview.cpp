// The focus-stacking panel with the real widgets against the simulated box;
// its pauses run on a clock the test advances.
#include "LinkOutcome.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "screens/programs/FocusStackingView.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Plays series of focus-stacking shots through the panel and checks its labels, its end alerts and
// the exact requests the box received. Pauses wait on a manual clock, so runToEnd() alternates
// between letting events run and jumping to the next due time. The box and the clock serve all
// tests, while init() builds a new window and panel and clears the stored settings. A finished
// series leaves an alert, which closeAlert() dismisses through its button.
constexpr int kWait = 15000;
using State = FocusStackingProgram::State;
} // namespace

class TestFocusStackingView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void idleShowsTheSettings();
    void settingsAreRemembered();
    void runningShowsProgressThenStops_data();
    void runningShowsProgressThenStops();
    void completedSeriesSaysFinish();
    void failedSeriesNamesTheShot();

private:
    // Advances the clock by each pause until the series has ended.
    bool runToEnd();
    // Also true when the series has ended without another pause, so the caller must check for a
    // pending wait before advancing the clock.
    bool waitForPause() {
        return QTest::qWaitFor(
            [&] { return m_clock.pendingWaits() > 0 || !m_view->program().isRunning(); }, kWait);
    }
    bool waitForAlert() {
        return QTest::qWaitFor([&] { return m_view->alert() && m_view->alert()->isVisible(); },
                               kWait);
    }
    // Returns false when there is no alert or it has no accept button. After the click it waits
    // until the panel has let go of the alert, so a later lookup cannot find the old one.
    bool closeAlert() {
        QMessageBox* box = m_view->alert();
        if (!box)
            return false;
        auto* accept = box->findChild<QPushButton*>(u"acceptButton"_s);
        if (!accept)
            return false;
        accept->click();
        return QTest::qWaitFor([&] { return !m_view->alert(); }, kWait);
    }
    // The requests in order, without 1018, so that the comparisons hold only the series' own
    // commands.
    QStringList sent() const {
        QStringList requests = m_box.loggedRequests();
        requests.removeAll(u"1018"_s);
        return requests;
    }

    SimulatedBox m_box;
    // Declared before the window, so it outlives the panel that was built on it. Its time carries
    // on from test to test.
    ManualClock m_clock;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child; never delete it here.
    FocusStackingView* m_view = nullptr;
};

void TestFocusStackingView::initTestCase() {
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

void TestFocusStackingView::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    // The panel stores its choices, so without this a test would start with the menus of the one
    // before. It must happen before the panel is built.
    ZUNODefaults::setFocusStackNumber(QVariant());
    ZUNODefaults::setFocusStackStep(QVariant());
    m_window = std::make_unique<QWidget>();
    m_window->resize(640, 400);
    // A backdrop standing in for live view, seen through the panel.
    QPalette backdrop = m_window->palette();
    backdrop.setColor(QPalette::Window, QColor(0x40, 0x60, 0x80));
    m_window->setPalette(backdrop);
    m_window->setAutoFillBackground(true);
    m_view = new FocusStackingView(m_clock, m_window.get());
    m_view->move(80, 64);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestFocusStackingView::cleanup() {
    // Deletes the panel too, which is why the pointer is cleared next.
    m_window.reset();
    m_view = nullptr;
}

// Gives up with false when neither a pause nor the end comes within kWait. A series that has
// already ended returns true at once.
bool TestFocusStackingView::runToEnd() {
    while (m_view->program().isRunning()) {
        if (!waitForPause())
            return false;
        // The wait may have ended because the series did, and then there is no due time to jump
        // to.
        if (m_clock.pendingWaits() > 0)
            m_clock.advance(m_clock.nextDueMs() - m_clock.nowMs());
    }
    return true;
}

void TestFocusStackingView::idleShowsTheSettings() {
    QCOMPARE(m_view->size(), QSize(480, 272));
    QVERIFY(m_view->backView()->isVisible());
    QVERIFY(!m_view->messageView()->isVisible());
    QStringList numbers;
    for (int i = 0; i < m_view->numberButton()->count(); ++i)
        numbers << m_view->numberButton()->itemText(i);
    QCOMPARE(numbers,
             (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s}));
    QStringList steps;
    for (int i = 0; i < m_view->stepButton()->count(); ++i)
        steps << m_view->stepButton()->itemText(i);
    QCOMPARE(steps, (QStringList{u"+3"_s, u"+2"_s, u"+1"_s, u"-1"_s, u"-2"_s, u"-3"_s}));
    QStringList captions;
    for (const QLabel* label : m_view->backView()->findChildren<QLabel*>())
        captions << label->text();
    QCOMPARE(captions, (QStringList{ZunoTexts::localized("Number"), ZunoTexts::localized("Step")}));
    QCOMPARE(captions.first(), u"Shots"_s);
    QVERIFY(ScreenTest::saveScreenshot(*m_window, u"focusstacking-idle"_s));
    // Escape while idle starts nothing.
    QTest::keyClick(m_view, Qt::Key_Escape);
    QVERIFY(!m_view->program().isRunning());
    // Lets requests still under way reach the box first, as the empty list would otherwise prove
    // nothing.
    QVERIFY(drainLink());
    QVERIFY(sent().isEmpty());
}

void TestFocusStackingView::settingsAreRemembered() {
    m_view->numberButton()->setCurrentText(u"4"_s);
    m_view->stepButton()->setCurrentText(u"-2"_s);
    // A second panel on the same preferences stands for the next visit; nothing is saved
    // explicitly in between.
    FocusStackingView again(m_clock, nullptr);
    QCOMPARE(again.numberButton()->currentText(), u"4"_s);
    QCOMPARE(again.stepButton()->currentText(), u"-2"_s);
    // A stored text that is no longer a menu item leaves the first one.
    ZUNODefaults::setFocusStackNumber(u"12"_s);
    FocusStackingView other(m_clock, nullptr);
    // Each setting falls back by itself: 12 is outside the menu's 1 to 9, so the number shows 1,
    // while the step keeps its -2.
    QCOMPARE(other.numberButton()->currentText(), u"1"_s);
    QCOMPARE(other.stepButton()->currentText(), u"-2"_s);
}

void TestFocusStackingView::runningShowsProgressThenStops_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("second press") << false;
    QTest::newRow("Escape") << true;
}

// Stops a series of three during its first pause, by button or by key. Both ways must end in the
// same alert and the same requests: a single 1006 and no focus step 1004.
void TestFocusStackingView::runningShowsProgressThenStops() {
    QFETCH(bool, escape);
    m_view->numberButton()->setCurrentText(u"3"_s);
    m_view->stepButton()->setCurrentText(u"-2"_s);
    m_view->shootButtonOnClick();
    QVERIFY(m_view->program().isRunning());
    QVERIFY(!m_view->backView()->isVisible());
    QVERIFY(m_view->messageView()->isVisible());
    QVERIFY(waitForPause());
    QCOMPARE(m_view->program().state(), State::Waiting);
    QCOMPARE(m_view->messageLabel()->text(), u"Shot 1 of 3"_s);
    // Taken in one row only, since both rows would write the same file.
    if (!escape)
        QVERIFY(ScreenTest::saveScreenshot(*m_window, u"focusstacking-running"_s));

    if (escape) {
        // To whatever has the focus in the window, as a user's key goes.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The panel itself must hold the focus, or the key would go elsewhere in real use.
        QCOMPARE(QApplication::focusWidget(), m_view);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else
        m_view->shootButtonOnClick();
    // The press only asks for a stop; the program still has to be run to its end before the alert
    // appears.
    QVERIFY(m_view->program().stopRequested());
    QVERIFY(runToEnd());
    QVERIFY(waitForAlert());
    QCOMPARE(m_view->alert()->text(), ZunoTexts::localized("Features Cancelled Content"));
    QVERIFY(m_view->backView()->isVisible());
    QVERIFY(!m_view->messageView()->isVisible());
    if (!escape)
        QVERIFY(ScreenTest::saveScreenshot(*m_view->alert(), u"focusstacking-cancelled"_s));
    QVERIFY(closeAlert());
    // The stop sent no live-view start of its own.
    QCOMPARE(sent(), (QStringList{u"1007"_s, u"1006:0"_s, u"1008"_s}));
}

void TestFocusStackingView::completedSeriesSaysFinish() {
    m_view->numberButton()->setCurrentText(u"2"_s);
    m_view->stepButton()->setCurrentText(u"+1"_s);
    QStringList shown;
    // runToEnd() plays the whole series in one call, so the label is read from within the signal.
    // It must already name the new shot when the state turns to Shooting.
    connect(&m_view->program(), &FocusStackingProgram::stateChanged, this, [&](State state) {
        if (state == State::Shooting)
            shown << m_view->messageLabel()->text();
    });
    m_view->shootButtonOnClick();
    QVERIFY(runToEnd());
    QVERIFY(waitForAlert());
    QCOMPARE(shown, (QStringList{u"Shot 1 of 2"_s, u"Shot 2 of 2"_s}));
    QCOMPARE(m_view->alert()->text(), u"Done"_s);
    // The alert blocks its own window, not the whole application.
    QCOMPARE(m_view->alert()->windowModality(), Qt::WindowModal);
    QVERIFY(ScreenTest::saveScreenshot(*m_view->alert(), u"focusstacking-completed"_s));
    QVERIFY(closeAlert());
    // Two shots need one focus move between them, so 1004 appears once, with drive value 4 for the
    // chosen +1. The series opens with 1007 and closes with 1008.
    QCOMPARE(sent(), (QStringList{u"1007"_s, u"1006:0"_s, u"1004:manualfocusdrive=4"_s, u"1006:0"_s,
                                  u"1008"_s}));
}

void TestFocusStackingView::failedSeriesNamesTheShot() {
    m_view->numberButton()->setCurrentText(u"3"_s);
    // Makes the first shot fail with a text of the box's own.
    QVERIFY(m_box.box()->addFault(u"1006=error:Card full"_s, true));
    m_view->shootButtonOnClick();
    QVERIFY(runToEnd());
    QVERIFY(waitForAlert());
    QCOMPARE(m_view->alert()->text(), ZunoTexts::localized("Focus Stacking Failed"));
    QVERIFY(m_view->alert()->text() != ZunoTexts::localized("Finish"));
    // The alert names the shot that failed and the planned total, followed by the box's text after
    // "error:".
    QCOMPARE(m_view->alert()->informativeText(), u"Picture 1 of 3: Card full"_s);
    QVERIFY(ScreenTest::saveScreenshot(*m_view->alert(), u"focusstacking-failed"_s));
    QVERIFY(closeAlert());
    QVERIFY(m_view->backView()->isVisible());
    // No second 1006 follows the failed one, yet the closing 1008 is still sent.
    QCOMPARE(sent(), (QStringList{u"1007"_s, u"1006:0"_s, u"1008"_s}));
}

QTEST_MAIN(TestFocusStackingView)
#include "tst_focusstackingview.moc"
