// The firmware update on screen against the simulated box: confirmation,
// progress, the countdown with "Finish" disabled, the outcome read from the
// restarted box, a refused image and a failed upload.
#include "OpenAlerts.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "link/runner/SocketSemaphore.h"
#include "screens/box/FirmwareViewController.h"
#include "sim/FirmwareState.h"
#include "widgets/ZunoTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Plays the firmware view through its outcomes, one per test slot, and compares the alerts, the
// progress sheet and the requests the box logged. The box starts once and is shared, while init()
// resets it and builds a new window, flow and view, and cleanup() takes these down. Most cases
// enter through confirm(), then let events run until the flow reaches the state they wait for.
// Faults, changed files and box versions must be in place before the update is accepted.
class TestFirmwareView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void flowToTheEnd();
    void boxNotUpdatedSaysWhatItFound();
    void refusedImage();
    void failedUpload();
    void unreadableVersionSendsNothing();
    void currentFirmwareFromPreferences();
    void secondStartRefused();

private:
    void confirm();
    // The firmware alert open on `window` (the test's window when none).
    QMessageBox* openAlert(const QWidget* window = nullptr) const {
        return OpenAlerts::waitFor(window ? window : m_window.get(), u"firmwareAlert"_qs);
    }

    // Members are destroyed in reverse order, so the view goes before the flow and the window,
    // whose raw pointers it was given.
    SimulatedBox m_box;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<FirmwareUpdateFlow> m_flow;
    std::unique_ptr<FirmwareViewController> m_view;
};

void TestFirmwareView::initTestCase() {
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start(u"canon"_qs));
}

void TestFirmwareView::init() {
    m_box.reset(u"canon"_qs);
    m_box.box()->setFirmware({u"2.51"_qs, u"2"_qs});
    // The box's time stands still unless a test advances it, so its restart ends only where a test
    // wants it to.
    m_box.box()->clock().setManual(true);
    ZUNODefaults::setFirmWareVersion(u"2.51"_qs);
    m_window = std::make_unique<QWidget>();
    m_window->resize(640, 420);
    m_window->show();
    m_flow = std::make_unique<FirmwareUpdateFlow>();
    // At 10 ms a step, 140 steps take about 1.4 seconds, well within the waits below.
    m_flow->setCountdownStepMs(10);
    m_flow->setVerifyRetryMs(10);
    m_view = std::make_unique<FirmwareViewController>(m_flow.get(), m_window.get());
}

void TestFirmwareView::cleanup() {
    // The view goes first because it was built on raw pointers to the other two.
    m_view.reset();
    m_flow.reset();
    m_window.reset();
    m_box.box()->clock().setManual(false);
    // The semaphore is shared by the whole process. A request left over from this test could reach
    // the box after the next reset and spoil that test's exact request list.
    QVERIFY(QTest::qWaitFor([] { return SocketSemaphore::sharedInstance()->pendingCount() == 0; },
                            10000));
}

// Opens the question through updateAction() and accepts it, which starts the flow. The update then
// runs on the event loop, so callers wait for its result.
void TestFirmwareView::confirm() {
    m_view->updateAction();
    QVERIFY(openAlert());
    QCOMPARE(openAlert()->text(), ZunoTexts::localized("True Update"));
    // Only a Mac is called one.
    QCOMPARE(openAlert()->text().contains(u"your Mac"_qs), ZunoTexts::kMacOS);
    QVERIFY(OpenAlerts::choose(openAlert(), true));
}

void TestFirmwareView::flowToTheEnd() {
    QSignalSpy ended(m_view.get(), &FirmwareViewController::updateEnded);
    confirm();
    FirmwareProgressSheet* sheet = m_view->progressSheet();
    QVERIFY(sheet);
    QVERIFY(QTest::qWaitFor(
        [&] { return m_flow->state() == FirmwareUpdateFlow::State::CountingDown; }, 10000));
    // Seeing the state is not enough: the count must also be moving.
    QVERIFY(QTest::qWaitFor([&] { return m_flow->secondsLeft() < 140; }, 10000));
    QVERIFY(!sheet->finishButton()->isEnabled());
    // The label may be one step behind the counter: with 138 seconds left, both 138 and 139 pass.
    QVERIFY(sheet->messageLabel()->text().contains(QString::number(m_flow->secondsLeft())) ||
            sheet->messageLabel()->text().contains(QString::number(m_flow->secondsLeft() + 1)));
    sheet->close(); // cannot be closed during the countdown
    QVERIFY(sheet->isVisible());
    QVERIFY(ScreenTest::saveScreenshot(*sheet, u"firmware-countdown"_qs));
    // Only now does the box finish its restart, so that the new version can be read back.
    m_box.box()->clock().advance(FirmwareState::kRestartMs);
    QVERIFY(QTest::qWaitFor([&] { return sheet->finishButton()->isEnabled(); }, 20000));
    QCOMPARE(sheet->messageLabel()->text(), ZunoTexts::localized("Completed Content"));
    // init() stored 2.51, so 2.600 here shows that the update wrote the preference.
    QCOMPARE(ZUNODefaults::firmWareVersion(), u"2.600"_qs);
    QVERIFY(ScreenTest::saveScreenshot(*sheet, u"firmware-complete"_qs));
    // After a success the end is announced by the press on Finish, not by the outcome itself.
    QCOMPARE(ended.size(), 0);
    sheet->finishButton()->click();
    QCOMPARE(ended.size(), 1);
}

// The clock is never advanced, so the restart does not complete and the version read back is still
// 2.51.
void TestFirmwareView::boxNotUpdatedSaysWhatItFound() {
    confirm();
    FirmwareProgressSheet* sheet = m_view->progressSheet();
    QVERIFY(sheet);
    QVERIFY(QTest::qWaitFor([&] { return sheet->finishButton()->isEnabled(); }, 20000));
    QCOMPARE(sheet->messageLabel()->text(),
             ZunoTexts::localized("Firmware Not Updated", {u"2.51"_qs}));
    QVERIFY(ScreenTest::saveScreenshot(*sheet, u"firmware-not-updated"_qs));
}

void TestFirmwareView::refusedImage() {
    FirmwareUpdateFlow::Files files = FirmwareUpdateFlow::bundledFiles();
    // The extra bytes change the image's MD5, so it no longer matches the expected one.
    files.standard->image->append("tampered");
    m_view->setFiles(files);
    confirm();
    QVERIFY(QTest::qWaitFor([&] { return !m_flow->isRunning(); }, 10000));
    QVERIFY(!m_view->progressSheet());
    QMessageBox* alert = openAlert();
    QVERIFY(alert);
    QCOMPARE(alert->text(), ZunoTexts::localized("Firmware Refused"));
    QCOMPARE(alert->informativeText(),
             ZunoTexts::localized("Firmware MD5 Mismatch", {u"Firmware.bin"_qs}));
    QVERIFY(ScreenTest::saveScreenshot(*alert, u"firmware-refused"_qs));
    // The image is checked before the box is contacted: not even the version request 1018 went
    // out.
    QCOMPARE(m_box.loggedRequests(), QStringList());
}

void TestFirmwareView::failedUpload() {
    // The text after "error:" is what the alert must show as its detail.
    QVERIFY(m_box.box()->addFault(u"1019=error:Flash write failed"_qs, true));
    QSignalSpy ended(m_view.get(), &FirmwareViewController::updateEnded);
    confirm();
    QVERIFY(QTest::qWaitFor([&] { return !m_flow->isRunning(); }, 10000));
    QMessageBox* alert = openAlert();
    QVERIFY(alert);
    QCOMPARE(alert->text(), u"Update Faild"_qs);
    QCOMPARE(alert->informativeText(), u"Flash write failed"_qs);
    QVERIFY(!m_view->progressSheet());
    // A failure announces the end without a press on Finish, as the progress sheet is already
    // gone.
    QCOMPARE(ended.size(), 1);
    QVERIFY(ScreenTest::saveScreenshot(*alert, u"firmware-upload-failed"_qs));
}

void TestFirmwareView::unreadableVersionSendsNothing() {
    // A stored version that looks old does not steer the flow; the box's
    // fresh answer cannot be read, so nothing is sent.
    m_box.box()->setFirmware({u"\x1b[2J<b>nan"_qs, u"2"_qs});
    confirm();
    QVERIFY(QTest::qWaitFor([&] { return !m_flow->isRunning(); }, 10000));
    QMessageBox* alert = openAlert();
    QVERIFY(alert);
    QCOMPARE(alert->text(), u"Update Faild"_qs);
    // The escape character, "<" and ">" must appear as \x1b, \x3c and \x3e, so that the box's text
    // cannot act as markup in the alert. The other characters stay as they are.
    QCOMPARE(alert->informativeText(),
             u"The box reports a firmware version that cannot be read: \\x1b[2J\\x3cb\\x3enan"_qs);
    // The version was asked for with 1018, and the upload request 1019 never followed.
    QCOMPARE(m_box.loggedRequests(), QStringList{u"1018"_qs});
    QVERIFY(ScreenTest::saveScreenshot(*alert, u"firmware-version-unreadable"_qs));
}

void TestFirmwareView::currentFirmwareFromPreferences() {
    ZUNODefaults::setFirmWareVersion(u"2.600"_qs);
    QWidget panel;
    // The stored 2.600 is already current, so the answer comes at once, on the panel passed in,
    // and no flow starts.
    m_view->btnFirmwareUpdateAction(&panel);
    QVERIFY(openAlert(&panel));
    QCOMPARE(openAlert(&panel)->text(), ZunoTexts::localized("Firmware Alert", {u"2.600"_qs}));
    QVERIFY(!m_flow->isRunning());
    // A stale stored version: the box, asked afresh, already runs 2.600.
    ZUNODefaults::setFirmWareVersion(u"2.5"_qs);
    m_box.box()->setFirmware({u"2.600"_qs, u"2"_qs});
    m_view->btnFirmwareUpdateAction(&panel);
    // This question opens on the test's window, so the lookup does not meet the earlier alert on
    // the panel.
    QVERIFY(OpenAlerts::choose(openAlert(), true));
    QVERIFY(QTest::qWaitFor([&] { return !m_flow->isRunning(); }, 10000));
    QCOMPARE(openAlert()->text(), ZunoTexts::localized("Firmware Alert", {u"2.600"_qs}));
    // One 1018 covers both halves: the first asked the box nothing, the second stopped at its
    // answer.
    QCOMPARE(m_box.loggedRequests(), QStringList{u"1018"_qs});
}

void TestFirmwareView::secondStartRefused() {
    QVERIFY(m_box.box()->addFault(u"1047=error:Busy"_qs, true));
    confirm();
    // No events have been waited for since the question was accepted, so the first update is still
    // under way when the second is tried.
    QVERIFY(m_flow->isRunning());
    m_view->updateAction();
    QCOMPARE(openAlert()->text(), ZunoTexts::localized("Firmware Update Running"));
    // The flow must end before cleanup() destroys it.
    QVERIFY(QTest::qWaitFor([&] { return !m_flow->isRunning(); }, 10000));
}

QTEST_MAIN(TestFirmwareView)
#include "tst_firmwareview.moc"
