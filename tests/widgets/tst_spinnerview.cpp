/*
 * Checks SpinnerView's stored progress, its animation and its drawing. State is tested through the
 * accessors and the change signal, while the drawing tests grab the widget into an image and count
 * bright pixels in small areas where a spoke or ring should or should not be. Those areas are
 * offsets from the centre (75, 75) of a 150 x 150 widget, so changing the size or the drawn radii
 * means recomputing them.
 */
#include "widgets/SpinnerView.h"

#include <QSignalSpy>
#include <QTest>

class TestSpinnerView : public QObject {
    Q_OBJECT

    static int litPixels(const QImage& image, const QRect& area) {
        // Red alone serves as brightness because the tests draw white on black, where all channels
        // are equal. Both edges of the area are included.
        int lit = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                lit += qRed(image.pixel(x, y)) > 40; // faded spokes count too
        return lit;
    }

private slots:
    void progressIsClamped_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("inside") << 0.3 << 0.3;
        QTest::newRow("below") << -0.5 << 0.0;
        QTest::newRow("above") << 1.2 << 1.0;
        QTest::newRow("nan") << qQNaN() << 0.0;
    }
    void progressIsClamped() {
        QFETCH(double, value);
        QFETCH(double, stored);
        SpinnerView spinner;
        // Starts from the middle, so a value that was ignored instead of clamped would leave 0.5
        // and fail.
        spinner.setProgress(0.5);
        spinner.setProgress(value);
        QCOMPARE(spinner.progress(), stored);
    }

    // The network countdown adds 0.1 per second and stops once past 1.
    void countdownStepsReachTheEnd() {
        SpinnerView spinner;
        QSignalSpy changed(&spinner, &SpinnerView::progressChanged);
        int steps = 0;
        // Stepping in float accumulates rounding, so the tenth sum may land just above 1 and end
        // the loop after 9 steps. The limit of 100 stops the loop if progress never grows.
        while (float(spinner.progress()) + 0.1f <= 1.0f && steps < 100) {
            spinner.setProgress(float(spinner.progress()) + 0.1f);
            ++steps;
        }
        QVERIFY(steps >= 9 && steps <= 10);
        QCOMPARE(changed.count(), steps);
        spinner.setProgress(spinner.progress());
        QCOMPARE(changed.count(), steps); // no signal without a change
    }

    void spinsWhileShownOnly() {
        SpinnerView spinner;
        spinner.setInterval(5);
        QVERIFY(!spinner.isAnimating());
        spinner.setLineCount(10);
        spinner.show();
        QVERIFY(spinner.isAnimating());
        const int start = spinner.position();
        QTRY_VERIFY(spinner.position() != start);
        spinner.hide();
        QVERIFY(!spinner.isAnimating());
        // With 10 lines, 25 steps pass the end at least twice, so a position that did not wrap
        // would leave the range 0 to 9.
        for (int i = 0; i < 25; ++i)
            spinner.advance();
        QVERIFY(spinner.position() >= 0 && spinner.position() < 10);
    }

    // The main window's look: white spokes on a translucent black square.
    void drawsConfiguredSpokes() {
        SpinnerView spinner;
        spinner.resize(150, 150);
        spinner.setLineCount(4);
        spinner.setColor(Qt::white);
        spinner.setBackgroundColor(Qt::black);
        spinner.setCornerRadius(0);
        const QImage image = spinner.grab().toImage();
        // Spokes at 12, 3, 6 and 9 o'clock, between the inner margin (20) and 40.
        const QPoint c(75, 75);
        // Covers 23 to 38 pixels above the centre, inside the spoke's 20 to 40; the next check
        // does the same to the right.
        QVERIFY(litPixels(image, QRect(c.x() - 1, c.y() - 38, 3, 16)) > 0);
        QVERIFY(litPixels(image, QRect(c.x() + 22, c.y() - 1, 16, 3)) > 0);
        // Nothing between the spokes or inside the margin.
        QCOMPARE(litPixels(image, QRect(c.x() + 18, c.y() - 30, 8, 8)), 0);
        // Reaches only 8 pixels from the centre along each axis, well within the inner margin.
        QCOMPARE(litPixels(image, QRect(c.x() - 8, c.y() - 8, 16, 16)), 0);
    }

    void determinateDrawsProgressRing() {
        SpinnerView spinner;
        spinner.resize(150, 150);
        spinner.setColor(Qt::white);
        spinner.setBackgroundColor(Qt::black);
        spinner.setDeterminate(true);
        spinner.setProgress(0.25);
        const QImage quarter = spinner.grab().toImage();
        // The ring (radius 45) starts at 12 o'clock and goes clockwise to 3 o'clock.
        QVERIFY(litPixels(quarter, QRect(75 + 28, 75 - 38, 6, 6)) > 0);
        // This area lies to the lower left, about 225 degrees clockwise from the top. A quarter is
        // 90 degrees and leaves it dark; full progress must light it.
        QCOMPARE(litPixels(quarter, QRect(75 - 34, 75 + 28, 6, 6)), 0);
        spinner.setProgress(1.0);
        QVERIFY(litPixels(spinner.grab().toImage(), QRect(75 - 34, 75 + 28, 6, 6)) > 0);
    }
};

QTEST_MAIN(TestSpinnerView)
#include "tst_spinnerview.moc"
