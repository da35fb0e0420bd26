/*
 * Exercises the timed bulb panel from its settings through a running exposure to the closing
 * alert, and checks the order of the requests the box received. Two kinds of time are mixed:
 * replies from the box arrive in real time through the event loop, while the exposure itself
 * passes only when a test advances the manual clock. Running tests therefore enter the program,
 * press the button, wait for the box, move the clock and wait again for the widgets. They end by
 * leaving the program, so that its last request is in the log before the log is compared.
 */
#include "LinkOutcome.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "screens/programs/BulbView.h"
#include "widgets/StopwatchLabel.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using State = TimedBulbProgram::State;

namespace {
// Upper limit in milliseconds for waits on the box or the event loop. It is real time, not the
// manual clock's.
constexpr int kWait = 20000;
} // namespace

// The timed bulb panel with real widgets against the simulated box, the
// program's clock advanced by hand.
class TestBulbView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void idleShowsTheSettings();
    void exposingShowsTheStopwatch();
    void endAlerts_data();
    void endAlerts();
    void escapeEndsTheExposure();

private:
    // The log reduced to the four bulb requests, in the order received, so that other traffic does
    // not disturb the comparisons.
    QStringList bulbCodes() const;
    // A shown panel whose program is entered.
    std::unique_ptr<BulbView> enteredView();
    bool leave(BulbView& view);

    SimulatedBox m_box;
    // Replaced in init(), so every test starts with a new clock. The panels work on this object,
    // so it must outlive the view a test makes.
    std::unique_ptr<ManualClock> m_clock;
};

void TestBulbView::initTestCase() {
    qRegisterMetaType<ProgramEnd>();
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

void TestBulbView::init() {
    // Requests still under way from the test before must land in the old log; drained after the
    // reset they would appear in the new one.
    QVERIFY(drainLink());
    m_box.reset();
    m_clock = std::make_unique<ManualClock>();
}

QStringList TestBulbView::bulbCodes() const {
    return m_box.loggedRequestsAmong({u"1030"_s, u"1031"_s, u"1032"_s, u"1033"_s});
}

// Returns null when the window is not exposed or the program is not entered in time, so callers
// check the pointer first. The spy exists before enterProgram() is called.
std::unique_ptr<BulbView> TestBulbView::enteredView() {
    auto view = std::make_unique<BulbView>(nullptr, *m_clock);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    QSignalSpy entered(&view->program(), &TimedBulbProgram::programEntered);
    view->program().enterProgram();
    if (!entered.wait(kWait))
        return nullptr;
    return view;
}

// Waits until the program is outside again: leaving sends a request of its own, and the tests
// expect it at the end of the log.
bool TestBulbView::leave(BulbView& view) {
    view.program().leaveProgram();
    return QTest::qWaitFor([&] { return view.program().state() == State::Outside; }, kWait);
}

void TestBulbView::idleShowsTheSettings() {
    // Starts from bulb off and no stored length, so the checks below see what creating the panel
    // stores and which length it takes by default.
    ZUNODefaults::setBulb(false);
    ZUNODefaults::setBulbMinutes(QVariant());
    ZUNODefaults::setBulbSeconds(QVariant());
    {
        BulbView view(nullptr, *m_clock);
        QVERIFY(ZUNODefaults::bulb()); // the panel's creation stores it
        QCOMPARE(view.size(), QSize(480, 272));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.minutesMenu()->count(), 60);
        QCOMPARE(view.secondsMenu()->count(), 60);
        QCOMPARE(view.secondsMenu()->itemText(59), u"59"_s);
        QStringList captions;
        for (QLabel* label : view.settingsArea()->findChildren<QLabel*>())
            captions << label->text();
        QVERIFY2(captions.contains(u"Exposure length"_s) && captions.contains(u"min"_s) &&
                     captions.contains(u"s"_s),
                 qPrintable(captions.join(u", ")));
        QVERIFY(view.settingsArea()->isVisible());
        QVERIFY(!view.timerArea()->isVisible());
        QCOMPARE(view.shootButton()->text(), u"Start Exposure"_s);
        // The captions were collected before any menu was touched, so this is the length for both
        // menus at entry 0.
        QVERIFY(captions.contains(u"Exposure: 1 s"_s));

        view.minutesMenu()->setCurrentIndex(2);
        view.secondsMenu()->setCurrentIndex(30);
        // The length is minutes times 60 plus the seconds entry plus 1: 2 * 60 + 30 + 1 = 151. The
        // added second keeps entry 0 and 0 at 1 s, so a length of zero cannot be chosen.
        QCOMPARE(view.program().plannedSeconds(), 151);
        QCOMPARE(view.findChild<QLabel*>(u"lengthLabel"_s)->text(), u"Exposure: 151 s"_s);
        QVERIFY(!view.isBulbing());
        QVERIFY(ScreenTest::saveScreenshot(view, u"bulb_idle"_s));
    }
    // The next panel starts from the last choice.
    BulbView again(nullptr, *m_clock);
    QCOMPARE(again.minutesMenu()->currentIndex(), 2);
    QCOMPARE(again.secondsMenu()->currentIndex(), 30);
    QCOMPARE(again.program().plannedSeconds(), 151);
    QVERIFY(drainLink());
    QCOMPARE(bulbCodes(), QStringList()); // choosing sends nothing
}

void TestBulbView::exposingShowsTheStopwatch() {
    auto view = enteredView();
    QVERIFY(view);
    view->minutesMenu()->setCurrentIndex(0);
    view->secondsMenu()->setCurrentIndex(30); // 31 s
    view->shootButtonTouchDown();
    // The panel counts as busy from the press on, while the Exposing state needs the box's answer
    // and is waited for below.
    QVERIFY(view->isBulbing());
    QVERIFY(!view->settingsArea()->isVisible());
    QVERIFY(view->timerArea()->isVisible());
    QCOMPARE(view->shootButton()->text(), u"End Exposure"_s);
    QTRY_COMPARE_WITH_TIMEOUT(view->program().state(), State::Exposing, kWait);
    QVERIFY(view->stopwatch()->isRunning());
    QCOMPARE(view->stopwatch()->text(), u"00:00"_s);

    // 12 s pass on the manual clock: 31 - 12 leaves 19 s. The labels are polled because they
    // follow through the event loop.
    m_clock->advance(12000);
    QTRY_COMPARE_WITH_TIMEOUT(view->progressLabel()->text(), u"12 s of 31 s, 19 s left"_s, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(view->stopwatch()->text(), u"00:12"_s, kWait);
    QVERIFY(!view->secondsMenu()->isEnabled());
    QVERIFY(ScreenTest::saveScreenshot(*view, u"bulb_exposing"_s));

    // The button ends the exposure early; no second opening.
    QTest::mouseClick(view->shootButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(view->endAlert() && view->endAlert()->isVisible(), kWait);
    QCOMPARE(view->endAlert()->text(), u"The exposure was ended after 12 s of 31 s."_s);
    QVERIFY(!view->isBulbing());
    QVERIFY(view->settingsArea()->isVisible());
    QVERIFY(ScreenTest::saveScreenshot(*view->endAlert(), u"bulb_alert_ended_early"_s));
    QVERIFY(leave(*view));
    // Enter, open, close, leave. A single 1032 proves that the click which ended the exposure did
    // not open the shutter again.
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1031"_s}));
}

void TestBulbView::endAlerts_data() {
    // An empty fault means an undisturbed run. "raw 1033" is this test's own marker for a refused
    // close; anything else goes to the simulator as it stands.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("completed") << QString() << u"The exposure of 1 s is complete."_s
                               << u"bulb_alert_completed"_s;
    QTest::newRow("opening refused")
        << u"1032=error:Mirror locked"_s
        << u"The exposure failed: opening the shutter failed: Mirror locked"_s
        << u"bulb_alert_open_failed"_s;
    QTest::newRow("close never confirmed")
        << u"raw 1033"_s
        << u"The exposure failed: the camera did not confirm closing the shutter (Camera busy): "
           u"the shutter may still be open"_s
        << u"bulb_alert_close_failed"_s;
}

void TestBulbView::endAlerts() {
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QFETCH(QString, screenshot);
    // Faults are set up before the program is entered, so they are in place when the shutter
    // requests arrive.
    if (fault == u"raw 1033"_s)
        m_box.refuse(u"1033"_s, "Camera busy");
    else if (!fault.isEmpty())
        QVERIFY(m_box.box()->addFault(fault, true));
    auto view = enteredView();
    QVERIFY(view);
    view->minutesMenu()->setCurrentIndex(0);
    view->secondsMenu()->setCurrentIndex(0); // 1 s
    view->shootButtonTouchDown();
    // Advance until the run ends: the exposure, then any close retries.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Each poll jumps exactly to the next timer that is due, and only when one is pending.
            // Between polls the box's replies are handled, so the test need not know how many
            // close retries there are.
            if (view->program().isRunning() && m_clock->pendingWaits() > 0)
                m_clock->advance(m_clock->nextDueMs() - m_clock->nowMs());
            return view->endAlert() != nullptr;
        }(),
        kWait);
    QTRY_VERIFY_WITH_TIMEOUT(view->endAlert()->isVisible(), kWait);
    QCOMPARE(view->endAlert()->text(), text);
    QVERIFY(!view->isBulbing()); // also after an error reply
    QVERIFY(view->settingsArea()->isVisible());
    QVERIFY(ScreenTest::saveScreenshot(*view->endAlert(), screenshot));
    // The refusal is lifted before leaving, so that the requests sent from here on get normal
    // replies.
    m_box.box()->clearRawReplies();
    QVERIFY(leave(*view));
    // Even after a refused opening or an unconfirmed close, the shutter was asked to open once and
    // the program was still left.
    QCOMPARE(bulbCodes().count(u"1032"_s), 1);
    QCOMPARE(bulbCodes().last(), u"1031"_s);
}

void TestBulbView::escapeEndsTheExposure() {
    auto view = enteredView();
    QVERIFY(view);
    // Entry 1 and entry 0 give 60 + 0 + 1 = 61 s, the total named in the alert.
    view->minutesMenu()->setCurrentIndex(1);
    view->secondsMenu()->setCurrentIndex(0);
    view->shootButtonTouchDown();
    QTRY_COMPARE_WITH_TIMEOUT(view->program().state(), State::Exposing, kWait);
    m_clock->advance(5000);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(view->endAlert() && view->endAlert()->isVisible(), kWait);
    QCOMPARE(view->endAlert()->text(), u"The exposure was ended after 5 s of 61 s."_s);
    QVERIFY(leave(*view));
    QCOMPARE(bulbCodes(), (QStringList{u"1030"_s, u"1032"_s, u"1033"_s, u"1031"_s}));
}

QTEST_MAIN(TestBulbView)
#include "tst_bulbview.moc"
