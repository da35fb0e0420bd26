// The time-lapse panel with the real widgets against the simulated box: the
// program's poll waits on a hand-moved clock, the box's job on its own.
#include "LinkOutcome.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "link/commands/AddTimeLapseSocketClient.h"
#include "screens/programs/TimeLapseView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class TestTimeLapseView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void idlePanelShowsTheMenus();
    void zeroIntervalAlertsAndSendsNothing();
    void runningShowsProgressAndEscapeCancels();
    void completedJobAlerts();
    void failedStartAlertsAndReturnsToSettings();
    void probeShowsAJobAlreadyRunning();
    void settingsAreRemembered();
    void typedFrameCounts_data();
    void typedFrameCounts();
    void typedCountIsSent();

private:
    // Replaces m_window, and the old window takes its child view with it. The caller must store
    // the result in m_view at once, since the previous pointer is dangling by then.
    TimeLapseView* makeView();
    QStringList timeLapseRequests() const;
    // findText() gives -1 for a title the menu lacks, and setCurrentIndex(-1) empties the
    // selection. A mistyped title therefore shows up later as a wrong request or label, not here.
    static void choose(QComboBox* menu, const QString& title) {
        menu->setCurrentIndex(menu->findText(title));
    }
    // The panel, and the alert (a window of its own) beside it.
    bool saveWithAlert(const QString& name) const {
        QMessageBox* box = m_view->alert();
        // The panel is saved first, then the alert. The null test stands before the dereference,
        // so a missing alert makes the result false instead of crashing.
        return ScreenTest::saveScreenshot(*m_window, name) && box &&
               ScreenTest::saveScreenshot(*box, name + u"_box"_s);
    }
    // An empty string stands for no panel, no alert or a hidden alert, so QTRY_COMPARE can poll
    // this before the box has appeared.
    QString alertText() const {
        QMessageBox* box = m_view ? m_view->alert() : nullptr;
        return box && box->isVisible() ? box->text() : QString();
    }

    SimulatedBox m_box;
    ManualClock m_clock;
    std::unique_ptr<QWidget> m_window;
    // Not owned. The view is a child of m_window and is deleted with it.
    TimeLapseView* m_view = nullptr;
};

void TestTimeLapseView::initTestCase() {
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

void TestTimeLapseView::init() {
    m_box.reset();
    m_box.box()->clock().setManual(true);
    ZUNODefaults::setTimeLapseChoices(QVariant());
    m_view = makeView();
}

void TestTimeLapseView::cleanup() {
    // Cleared before the window is destroyed, since alertText() takes a non-null m_view for a
    // living one.
    m_view = nullptr;
    m_window.reset();
}

TimeLapseView* TestTimeLapseView::makeView() {
    m_window = std::make_unique<QWidget>();
    m_window->resize(TimeLapseView::kWidth, TimeLapseView::kHeight);
    // A grey "live view" under the panel's 60 % black.
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, QColor(0x44, 0x55, 0x66));
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    // Created before the window is shown: a child that exists by then becomes visible with its
    // parent, while one added later would need a show() of its own.
    auto* view = new TimeLapseView(m_clock, m_window.get());
    m_window->show();
    return view;
}

QStringList TestTimeLapseView::timeLapseRequests() const {
    // 1015 to 1017; 1018, the firmware version, is the link probe.
    QStringList requests;
    for (const QString& request : m_box.loggedRequestsStartingWith(u"101"_s))
        if (request.section(u':', 0, 0) != u"1018"_s)
            requests << request;
    return requests;
}

void TestTimeLapseView::idlePanelShowsTheMenus() {
    QCOMPARE(m_view->size(), QSize(480, 272));
    const QStringList frames = TimeLapseView::frameCountTitles();
    // 1 to 50 in single steps are 50 titles and 60 to 100 in tens are 5 more. The remaining 18 fit
    // steps of 50 from 150 to 1000: 50 + 5 + 18 = 73.
    QCOMPARE(frames.size(), 73);
    QCOMPARE(m_view->numberButton()->count(), 73);
    QCOMPARE(frames.at(49), u"50"_s);
    QCOMPARE(frames.mid(50, 6),
             (QStringList{u"60"_s, u"70"_s, u"80"_s, u"90"_s, u"100"_s, u"150"_s}));
    QCOMPARE(frames.constLast(), u"1000"_s);
    QCOMPARE(m_view->startHoursButton()->count(), 24);
    QCOMPARE(m_view->intervalMinButton()->count(), 60);
    QCOMPARE(m_view->intervalSecButton()->itemText(59), u"59"_s);
    QCOMPARE(m_view->numberButton()->currentText(), u"1"_s);

    QStringList captions;
    for (QLabel* label : m_view->customView()->findChildren<QLabel*>())
        captions << label->text();
    for (const char* key : {"Number", "Time Lapse Start", "Interval", "hour suffix",
                            "minute suffix", "second suffix"})
        QVERIFY2(captions.contains(ZunoTexts::localized(key)), key);
    // If localized() handed back its key for lack of a text, the loop above would still pass. A
    // caption reading like the key itself gives that away.
    QVERIFY(!captions.contains(u"hour suffix"_s));
    QVERIFY(m_view->customView()->isVisible());
    QVERIFY(!m_view->countView()->isVisible());
    QVERIFY(ScreenTest::saveScreenshot(*m_window, u"timelapse_idle"_s));
}

void TestTimeLapseView::zeroIntervalAlertsAndSendsNothing() {
    choose(m_view->numberButton(), u"50"_s);
    choose(m_view->startMinButton(), u"5"_s);
    m_view->shootButtonOnClick();
    QTRY_COMPARE(alertText(), ZunoTexts::localized("TimeLapse Error Message"));
    QVERIFY(alertText() != u"TimeLapse Error Message"_s);
    QVERIFY(m_view->customView()->isVisible());
    QVERIFY(!m_view->program().isRunning());
    QVERIFY(saveWithAlert(u"timelapse_error_alert"_s));
    QVERIFY(drainLink()); // a request sent by the press has reached the box by now
    QCOMPARE(timeLapseRequests(), QStringList());
}

void TestTimeLapseView::runningShowsProgressAndEscapeCancels() {
    choose(m_view->numberButton(), u"50"_s);
    choose(m_view->startMinButton(), u"1"_s);
    choose(m_view->startSecButton(), u"30"_s);
    choose(m_view->intervalSecButton(), u"10"_s);
    QSignalSpy ended(&m_view->program(), &TimeLapseProgram::ended);
    m_view->shootButtonOnClick();
    QVERIFY(m_view->countView()->isVisible());
    QVERIFY(!m_view->customView()->isVisible());
    QTRY_COMPARE(m_view->shootLabel()->text(), u"Shot 1/50"_s);
    // The box's clock has not moved yet, so the whole delay of 1 min 30 s is still to run before
    // frame 1.
    QCOMPARE(m_view->timeLabel()->text(), u"00:01:30"_s);
    QVERIFY2(m_view->endLabel()->text().startsWith(u"ends "_s),
             qPrintable(m_view->endLabel()->text()));
    // The delay goes out as one number of seconds, 1 * 60 + 30 = 90. The state is asked for once,
    // right after the start.
    QCOMPARE(timeLapseRequests(),
             (QStringList{u"1015:--wait-event=90 --frames=50 --interval=10 --af=0"_s, u"1017"_s}));

    // Next poll a second later, after the first frame.
    QTRY_COMPARE(m_clock.pendingWaits(), 1);
    // Frame 1 is due at 90 s and frame 2 at 100 s. At 95 s the job is on shot 2 with 5 s to go.
    // The box moves before m_clock does, so that the released poll finds the new time.
    m_box.box()->clock().advance(95000);
    m_clock.advance(1000);
    QTRY_COMPARE(m_view->shootLabel()->text(), u"Shot 2/50"_s);
    QCOMPARE(m_view->timeLabel()->text(), u"00:00:05"_s);
    QVERIFY(ScreenTest::saveScreenshot(*m_window, u"timelapse_running"_s));

    // Hidden and shown again, the panel still follows the job.
    m_view->hide();
    m_view->show();
    QVERIFY(m_view->countView()->isVisible());

    QTest::keyClick(m_view, Qt::Key_Escape);
    // The state changes within the key press, while the box has yet to answer. Until it does, the
    // count view stays, and the panel returns to the menus with the ended signal.
    QCOMPARE(m_view->program().state(), TimeLapseProgram::State::Cancelling);
    QCOMPARE(m_view->statusLabel()->text(), u"Cancelling…"_s);
    QVERIFY(m_view->countView()->isVisible());
    QVERIFY(ScreenTest::saveScreenshot(*m_window, u"timelapse_cancelling"_s));
    QVERIFY(ended.wait());
    QVERIFY(m_view->customView()->isVisible());
    QVERIFY(!m_view->countView()->isVisible());
    // The cancel is the last request: no further poll follows it.
    QCOMPARE(timeLapseRequests().constLast(), u"1016"_s);
    QCOMPARE(alertText(), QString()); // the user's own cancel
}

void TestTimeLapseView::completedJobAlerts() {
    choose(m_view->intervalSecButton(), u"1"_s);
    // The spy is in place before the button is pressed, so the end of such a short job cannot be
    // missed.
    QSignalSpy ended(&m_view->program(), &TimeLapseProgram::ended);
    m_view->shootButtonOnClick();
    // One frame at once: the box has taken it by the first poll.
    QVERIFY(ended.wait());
    QCOMPARE(ended.at(0).at(0).value<ProgramEnd>().kind, ProgramEnd::Kind::Completed);
    // Polled for, since the alert may appear after the ended signal has been delivered.
    QTRY_COMPARE(alertText(), ZunoTexts::localized("Features Success Content"));
    QVERIFY(m_view->customView()->isVisible());
    QVERIFY(saveWithAlert(u"timelapse_completed_alert"_s));
}

void TestTimeLapseView::failedStartAlertsAndReturnsToSettings() {
    // The box answers the start with this text, and the alert has to carry it to the user.
    m_box.refuse(u"1015"_s, "camera busy");
    choose(m_view->intervalSecButton(), u"5"_s);
    QSignalSpy ended(&m_view->program(), &TimeLapseProgram::ended);
    m_view->shootButtonOnClick();
    QVERIFY(ended.wait());
    QTRY_VERIFY(alertText().contains(u"camera busy"_s));
    QVERIFY(m_view->customView()->isVisible());
    QVERIFY(saveWithAlert(u"timelapse_failed_alert"_s));
    // The refused start is in the log too, and it stands alone: no 1017 follows, so a job that
    // never began is not polled.
    QCOMPARE(timeLapseRequests(),
             QStringList{u"1015:--wait-event=0 --frames=1 --interval=5 --af=0"_s});
}

void TestTimeLapseView::probeShowsAJobAlreadyRunning() {
    bool added = false;
    // The job is started through the socket client, past the panel, so its program knows nothing
    // of it until probe() asks the box.
    AddTimeLapseSocketClient::sharedClient().addTimeLapse(
        1015, u"--wait-event=0 --frames=7 --interval=4 --af=0"_s,
        [&added](std::optional<QString>, OptionalError error) { added = !error; });
    QTRY_VERIFY(added);
    // With no delay, frame 1 is taken at 0 s and frame 2 is due at 4 s. After 1 s the panel must
    // show shot 2 of 7 with 3 s left.
    m_box.box()->clock().advance(1000);
    m_view->probe();
    QTRY_VERIFY(m_view->countView()->isVisible());
    QCOMPARE(m_view->shootLabel()->text(), u"Shot 2/7"_s);
    QCOMPARE(m_view->timeLabel()->text(), u"00:00:03"_s);
    QCOMPARE(m_view->endLabel()->text(), u"end time unknown"_s);
    // The shutter button cancels it.
    QSignalSpy ended(&m_view->program(), &TimeLapseProgram::ended);
    m_view->shootButtonOnClick();
    QVERIFY(ended.wait());
    QCOMPARE(timeLapseRequests().constLast(), u"1016"_s);
}

void TestTimeLapseView::settingsAreRemembered() {
    choose(m_view->numberButton(), u"150"_s);
    choose(m_view->startHoursButton(), u"2"_s);
    choose(m_view->startSecButton(), u"7"_s);
    choose(m_view->intervalMinButton(), u"3"_s);
    // The choices were stored without the shoot button being pressed. The new panel is built after
    // the old one is gone, so it can have them only from the stored settings.
    m_view = makeView();
    QCOMPARE(m_view->numberButton()->currentText(), u"150"_s);
    QCOMPARE(m_view->startHoursButton()->currentText(), u"2"_s);
    QCOMPARE(m_view->startMinButton()->currentText(), u"0"_s);
    QCOMPARE(m_view->startSecButton()->currentText(), u"7"_s);
    QCOMPARE(m_view->intervalMinButton()->currentText(), u"3"_s);
    const TimeLapseProgram::Settings s = m_view->settings();
    // 2 h and 7 s make 7207 s, and an interval of 3 min makes 180 s. The minutes of the delay,
    // never chosen, count as 0.
    QCOMPARE(s.delayTotal(), 2 * 3600 + 7);
    QCOMPARE(s.intervalTotal(), 180);
    QCOMPARE(s.frames, 150);
}

void TestTimeLapseView::typedFrameCounts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("between the menu's steps") << u"1234"_s << u"1234"_s;
    QTest::newRow("past the menu's last") << u"5000"_s << u"5000"_s;
    QTest::newRow("the box's most") << u"100000"_s << u"100000"_s;
    QTest::newRow("more than the box takes") << u"100001"_s << u"10000"_s;
    QTest::newRow("letters") << u"12ab"_s << u"12"_s;
    QTest::newRow("a sign") << u"-5"_s << u"5"_s;
}

void TestTimeLapseView::typedFrameCounts() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLineEdit* field = m_view->numberButton()->lineEdit();
    QVERIFY(field);
    field->selectAll();
    QTest::keyClicks(field, typed);
    QCOMPARE(m_view->numberButton()->currentText(), shown);
    QCOMPARE(m_view->settings().frames, shown.toLongLong());
    // The menu keeps its own items; the typed count is remembered.
    QCOMPARE(m_view->numberButton()->count(), 73);
    m_view = makeView();
    QCOMPARE(m_view->numberButton()->currentText(), shown);
}

void TestTimeLapseView::typedCountIsSent() {
    QLineEdit* field = m_view->numberButton()->lineEdit();
    field->selectAll();
    QTest::keyClicks(field, u"1234"_s);
    choose(m_view->intervalSecButton(), u"10"_s);
    m_view->shootButtonOnClick();
    QTRY_COMPARE(timeLapseRequests().value(0),
                 u"1015:--wait-event=0 --frames=1234 --interval=10 --af=0"_s);
    QTRY_VERIFY2(m_view->shootLabel()->text().endsWith(u"/1234"_s),
                 qPrintable(m_view->shootLabel()->text()));
    QSignalSpy ended(&m_view->program(), &TimeLapseProgram::ended);
    m_view->shootButtonOnClick();
    QVERIFY(ended.wait());
}

QTEST_MAIN(TestTimeLapseView)
#include "tst_timelapseview.moc"
