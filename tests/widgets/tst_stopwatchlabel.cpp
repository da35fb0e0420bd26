/*
 * Checks StopwatchLabel's text format and its start, stop and reset against a fake clock, so no
 * test waits for real seconds to pass. Tests move the shared `now` forward or back and then read
 * the label, mostly through after(), which refreshes the text itself. Only the last test leaves
 * the refresh to the label's own timer.
 */
#include "widgets/StopwatchLabel.h"

#include <QTest>

class TestStopwatchLabel : public QObject {
    Q_OBJECT

    qint64 now = 0;
    void useFakeClock(StopwatchLabel& label) {
        now = 1'000'000;
        // The clock reads `now` through this object at each call, so later changes reach the label
        // without setting the clock again.
        label.setClock([this] { return now; });
    }
    // Moves the fake clock on and returns the label's text at that moment.
    QString after(StopwatchLabel& label, qint64 ms) {
        now += ms;
        label.refresh();
        return label.text();
    }

private slots:
    void format_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("below a second") << qint64(999) << "00:00";
        QTest::newRow("minute and five") << qint64(65'000) << "01:05";
        QTest::newRow("last second below an hour") << qint64(3'599'999) << "59:59";
        QTest::newRow("one hour") << qint64(3'600'000) << "01:00:00";
        // Comes to 93,725,000 ms; hours run on past 24 instead of turning into days.
        QTest::newRow("hours") << qint64((26 * 3600 + 2 * 60 + 5) * 1000) << "26:02:05";
        QTest::newRow("negative") << qint64(-5000) << "00:00";
    }
    void format() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(StopwatchLabel::format(ms), text);
    }

    void countsUpFromStart() {
        StopwatchLabel label;
        useFakeClock(label);
        QCOMPARE(label.text(), QString("00:00"));
        label.start();
        QCOMPARE(after(label, 65'400), QString("01:05"));
        // The total is 65,400 + 3,600,000 = 3,665,400 ms, and the odd 400 ms are cut off, not
        // rounded.
        QCOMPARE(after(label, 3600'000), QString("01:01:05"));
    }

    void stopFreezesAndStartResumes() {
        StopwatchLabel label;
        useFakeClock(label);
        label.start();
        now += 10'000;
        label.stop();
        // No refresh() comes before this, so stop() itself must bring the text up to date.
        QCOMPARE(label.text(), QString("00:10"));
        QCOMPARE(after(label, 50'000), QString("00:10"));
        QCOMPARE(label.elapsedMs(), qint64(10'000));
        label.start();
        // The 50 seconds spent stopped are left out: 10 before the stop plus 5 after the restart.
        QCOMPARE(after(label, 5'000), QString("00:15"));
    }

    void resetStartsFromZero() {
        StopwatchLabel label;
        useFakeClock(label);
        label.start();
        now += 42'000;
        // Resetting a running label keeps it running and counts anew from the current clock value,
        // here 1,042,000.
        label.reset();
        QCOMPARE(label.text(), QString("00:00"));
        QVERIFY(label.isRunning());
        QCOMPARE(after(label, 3'000), QString("00:03"));
        label.stop();
        label.reset();
        QCOMPARE(label.elapsedMs(), qint64(0));
    }

    void clockGoingBackDoesNotRunBackwards() {
        StopwatchLabel label;
        useFakeClock(label);
        label.start();
        now -= 5'000;
        // The clock is now 5 seconds before the start, and elapsed time is held at zero instead of
        // becoming -5000.
        QCOMPARE(label.elapsedMs(), qint64(0));
    }

    // The timer refreshes the text by itself while running.
    void timerRefreshesWhileRunning() {
        StopwatchLabel label;
        useFakeClock(label);
        label.start();
        now += 7'000;
        // Polls while running the event loop, which lets the timer fire. The fake clock stands
        // still, so the text cannot move past 00:07.
        QTRY_COMPARE(label.text(), QString("00:07"));
    }
};

QTEST_MAIN(TestStopwatchLabel)
#include "tst_stopwatchlabel.moc"
