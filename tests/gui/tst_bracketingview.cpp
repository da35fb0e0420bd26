/*
 * Runs the bracketing panel with real widgets against a simulated box and checks both what the
 * panel shows and what the box was asked. A test starts from a freshly reset box, a known camera
 * in mode M and no stored choices. A view is then built and, in most tests, load() waits for its
 * program to read the camera, because the menus are filled from that answer. Choices are made by
 * emitting the menus' own signals, a run starts with shootButtonOnClick(), and the outcome is read
 * from the widgets, the program and the request log. The shooting mode and the stored choices are
 * process-wide, so a value left by one test would otherwise reach the next.
 */
#include "LinkOutcome.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/NotificationCenter.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "screens/programs/BracketingView.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestBracketingView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void idleShowsCaptionsAndMenus();
    void runningShowsProgressThenEndAlert_data();
    void runningShowsProgressThenEndAlert();
    void lastSettingsComeBack();
    void wrongModeMenusEmptyAndPressDoesNothing();
    void startOutsideTheListIsTheMiddle();
    void modeChangeNotificationEmptiesMenusThenReloads();

private:
    bool load(BracketingView& view);
    SimulatedBox m_box;
};

void TestBracketingView::initTestCase() {
    isolateUserStores();
    // QSignalSpy can record only argument types the meta-object system knows, so the type is
    // registered before the first spy is made.
    qRegisterMetaType<ProgramEnd>();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

void TestBracketingView::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
    // An invalid QVariant stands for no stored choice. Without it the aperture and step picked in
    // lastSettingsComeBack() would be the starting choice of the tests after it.
    ZUNODefaults::setBracketingChoices(QVariant());
}

// Returns false when no loaded signal comes within 20 s. wait() counts emissions made after it
// starts, so this suits a reload that finishes through the event loop; the wrong-mode test calls
// reload() itself and looks at the state at once.
bool TestBracketingView::load(BracketingView& view) {
    QSignalSpy loaded(&view.program(), &BracketingProgram::loaded);
    view.reload();
    return loaded.wait(20000);
}

void TestBracketingView::idleShowsCaptionsAndMenus() {
    BracketingView view(nullptr);
    view.show();
    QVERIFY(load(view));
    QCOMPARE(view.size(), QSize(480, 272));
    QStringList captions;
    // findChildren() searches all levels, so the captions are found wherever the layout nests
    // them, and their order does not matter.
    for (const QLabel* label : view.customView()->findChildren<QLabel*>())
        captions << label->text();
    for (const char* key : {"Property", "Start", "Step", "Number"})
        QVERIFY2(captions.contains(ZunoTexts::localized(key)), key);
    QCOMPARE(view.propertyButton()->count(), 3);
    QCOMPARE(view.propertyButton()->itemText(1), ZunoTexts::localized("Shutter"));
    QCOMPARE(view.propertyButton()->currentIndex(), 1);
    QCOMPARE(view.startButton()->currentText(), u"1/125"_s);
    QCOMPARE(view.stepButton()->count(), 9);
    QCOMPARE(view.stepButton()->itemText(0), u"±1/3"_s);
    QCOMPARE(view.shootButton()->currentText(), u"1"_s);
    QVERIFY(view.propertyButton()->isEnabled());
    QVERIFY(view.customView()->isVisible());
    QVERIFY(!view.countView()->isVisible());
    QVERIFY(!view.wrongModeLabel()->isVisible());

    // Choosing aperture rebuilds the start menu at the camera's aperture.
    view.propertyButton()->activated(0);
    // The leading space belongs to the text the menu shows for this aperture, so it is part of the
    // comparison.
    QCOMPARE(view.startButton()->currentText(), u" 5.6"_s);
    QVERIFY(ScreenTest::saveScreenshot(view, u"bracketing_idle"_s));
}

void TestBracketingView::runningShowsProgressThenEndAlert_data() {
    // "how" chooses what the shotStarted handler does at the second shot and names the screenshot;
    // "key" is the text the closing alert must show.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("key");
    QTest::newRow("success") << u"success"_s << u"Features Success Content"_s;
    QTest::newRow("failed") << u"failed"_s << u"Capture Failed Content"_s;
    QTest::newRow("cancelled by Escape") << u"cancelled"_s << u"Features Cancelled Content"_s;
}

void TestBracketingView::runningShowsProgressThenEndAlert() {
    QFETCH(QString, how);
    QFETCH(QString, key);
    BracketingView view(nullptr);
    view.show();
    QVERIFY(load(view));
    view.shootButton()->activated(1); // 3 shots
    // Emitting activated() does not move a QComboBox by itself, so reading "3" here proves that
    // the panel set the menu to the choice it was told of.
    QCOMPARE(view.shootButton()->currentText(), u"3"_s);

    QString progress;
    bool countShown = false;
    bool settingsHidden = false;
    // The view is the context object, so the connection ends with it. The handler acts at shot 2
    // of 3: the series is then under way, and a fault or Escape interrupts it midway instead of at
    // its start.
    connect(&view.program(), &BracketingProgram::shotStarted, &view, [&, this](int number) {
        if (number != 2)
            return;
        progress = view.countViewLabel()->text();
        countShown = view.countView()->isVisible();
        settingsHidden = !view.customView()->isVisible();
        // A failing QVERIFY leaves this lambda, not the test function; the failure is still
        // recorded.
        if (how == u"success")
            QVERIFY(ScreenTest::saveScreenshot(view, u"bracketing_running"_s));
        // Added once shot 2 is announced, so the requests before it met no fault.
        if (how == u"failed")
            m_box.box()->addFault(u"1006"_s, FaultPlan::Fault{FaultPlan::Kind::Unknown, {}, true});
        if (how == u"cancelled")
            QTest::keyClick(&view, Qt::Key_Escape);
    });
    QSignalSpy ended(&view.program(), &ShootingProgram::ended);
    view.shootButtonOnClick();
    QVERIFY(ended.wait(30000));
    QVERIFY(countShown);
    QVERIFY(settingsHidden);
    // Entry 1 is the second shot, the one at which the handler recorded the progress text.
    const QString value = view.program().series().texts.value(1);
    // Two lines are expected: the property's name and the value of shot 2, then the count text
    // filled with 2 and 3.
    QCOMPARE(progress, ZunoTexts::localized("Shutter") + u' ' + value + u'\n' +
                           ZunoTexts::localized(u"Time Lapse Number"_s, {u"2"_s, u"3"_s}));

    QMessageBox* alert = view.alert();
    QVERIFY(alert);
    QCOMPARE(alert->text(), ZunoTexts::localized(key));
    // A success informs; only what went wrong warns.
    QCOMPARE(alert->icon(), how == u"success" ? QMessageBox::Information : QMessageBox::Warning);
    QVERIFY(alert->windowModality() == Qt::WindowModal);
    const QList<QAbstractButton*> buttons = alert->buttons();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), ZunoTexts::localized("Confirm"));
    QVERIFY(view.customView()->isVisible());
    QVERIFY(!view.countView()->isVisible());
    QVERIFY(ScreenTest::saveScreenshot(*alert, u"bracketing_end_"_s + how));
    alert->close();
    // The camera is left at the start value in every case.
    QCOMPARE(m_box.loggedRequests().last(),
             u"1004:shutterspeed=%1"_s.arg(view.program().series().indexes.first()));
}

void TestBracketingView::lastSettingsComeBack() {
    {
        // The inner scope destroys this view before the next is built, so the second can know the
        // choices only from the store.
        BracketingView view(nullptr);
        QVERIFY(load(view));
        view.propertyButton()->activated(0);
        view.stepButton()->activated(2);
        view.shootButton()->activated(1);
        QCOMPARE(view.stepButton()->currentText(), u"±1"_s);
    }
    BracketingView again(nullptr);
    QVERIFY(load(again));
    QCOMPARE(again.propertyButton()->currentIndex(), 0);
    QCOMPARE(again.stepButton()->currentText(), u"±1"_s);
    QCOMPARE(again.shootButton()->currentText(), u"3"_s);
    QCOMPARE(again.program().selectedStep(), 2);
    QCOMPARE(again.program().selectedShot(), 1);
}

void TestBracketingView::wrongModeMenusEmptyAndPressDoesNothing() {
    ZUNOGlobal::sharedInstance().setShootingMode(u"Movie"_s);
    BracketingView view(nullptr);
    view.show();
    view.reload();
    // Read straight after reload(), with no event loop in between: the wrong mode is noticed
    // without asking the camera.
    QCOMPARE(view.program().state(), BracketingProgram::State::WrongMode);
    // The panel says why its menus are empty.
    QVERIFY(view.wrongModeLabel()->isVisible());
    QCOMPARE(view.wrongModeLabel()->text(), ZunoTexts::localized("Bracketing Wrong Mode"));
    for (const QComboBox* box :
         {view.propertyButton(), view.startButton(), view.stepButton(), view.shootButton()}) {
        QCOMPARE(box->count(), 0);
        QVERIFY(!box->isEnabled());
    }
    view.shootButtonOnClick();
    // A request set off by the press could still be on its way, so the link is drained and queued
    // events are run before the log is read.
    QVERIFY(drainLink());
    QCoreApplication::processEvents();
    QStringList log = m_box.loggedRequests();
    // Requests 1018 are tolerated here; any other entry in the log fails the test.
    log.removeAll(u"1018"_s);
    QVERIFY2(log.isEmpty(), qPrintable(log.join(u' ')));
    QVERIFY(!view.program().isRunning());
    QVERIFY(!view.alert());
    QVERIFY(ScreenTest::saveScreenshot(view, u"bracketing_wrongmode"_s));
}

void TestBracketingView::startOutsideTheListIsTheMiddle() {
    {
        Outcome<QString> bulb; // the shutter on "bulb", entry 0 of the camera
        SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
            5003, 0, bulb.completion());
        // The answer is awaited before the view is built, so that the panel's first load already
        // finds the shutter on bulb.
        QVERIFY(bulb.wait());
        QVERIFY(!bulb.error);
    }
    BracketingView view(nullptr);
    view.show();
    QVERIFY(load(view));
    QCOMPARE(view.propertyButton()->currentText(), ZunoTexts::localized("Shutter"));
    // Bulb is not a step of the list: the start is its middle, a series of
    // several shots fits, and the panel says why.
    QCOMPARE(view.startButton()->currentIndex(), view.startButton()->count() / 2);
    QVERIFY(view.shootButton()->count() > 1);
    QVERIFY(view.startNoteLabel()->isVisible());
    QCOMPARE(view.startNoteLabel()->text(),
             ZunoTexts::localized("Bracketing Start Outside List", {u"bulb"_s}));
    QVERIFY(ScreenTest::saveScreenshot(view, u"bracketing_start_outside_list"_s));
    // A start the user picks needs no note.
    view.startButton()->activated(2);
    QVERIFY(!view.startNoteLabel()->isVisible());
    // A value in the list needs none either.
    view.propertyButton()->activated(0);
    QVERIFY(!view.startNoteLabel()->isVisible());
}

void TestBracketingView::modeChangeNotificationEmptiesMenusThenReloads() {
    ManualClock clock;
    BracketingView view(clock, nullptr);
    QVERIFY(load(view));
    QCOMPARE(view.propertyButton()->count(), 3);
    ZUNOGlobal::sharedInstance().setShootingMode(u"Av"_s);
    Q_EMIT NotificationCenter::sharedInstance()->NotificationShootingModeChanged();
    // Checked directly after the signal, before time moves: the old menus must go at once, not
    // with the reload.
    QCOMPARE(view.propertyButton()->count(), 0);
    QCOMPARE(view.startButton()->count(), 0);
    QVERIFY(!view.propertyButton()->isEnabled());
    QSignalSpy loaded(&view.program(), &BracketingProgram::loaded);
    // Moving the clock by the whole delay starts the postponed reload. What follows is real link
    // traffic, hence the wait on the spy.
    clock.advance(BracketingProgram::kModeChangeDelayMs);
    QVERIFY(loaded.wait(20000));
    // Av offers one property where M offered three, which shows that the reload used the new mode.
    QCOMPARE(view.propertyButton()->count(), 1);
    QCOMPARE(view.propertyButton()->itemText(0), ZunoTexts::localized("Exposure"));
    QVERIFY(view.propertyButton()->isEnabled());
}

QTEST_MAIN(TestBracketingView)
#include "tst_bracketingview.moc"
