// Where the EXIF window opens: beside the main window, never off the screen.
#include "widgets/WindowPlacement.h"

#include <QTest>

// Rows give the main window, the size of the window to place, the usable screen area and the
// expected corner. The right side is tried first, then the left, then a place over the main
// window.
class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void beside_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("topLeft");
        const QRect screen(0, 0, 1600, 1000);
        const QSize exif(400, 730);
        // Rows expecting a place beside the window assume a small gap: the last one needs 800 +
        // gap + 400 to fit in 1280.
        const int gap = WindowPlacement::kGap;
        QTest::newRow("room on the right")
            << QRect(100, 50, 900, 700) << exif << screen << QPoint(1000 + gap, 50);
        QTest::newRow("room on the left only")
            << QRect(600, 50, 900, 700) << exif << screen << QPoint(600 - gap - 400, 50);
        // Lines up with the main window's right edge, 1500 - 400 = 1100, not with the screen's,
        // which would give 1200.
        QTest::newRow("no room beside: over the right edge, on the screen")
            << QRect(100, 50, 1400, 700) << exif << screen << QPoint(1100, 50);
        QTest::newRow("main window low on the screen: moved up")
            << QRect(100, 600, 900, 380) << exif << screen << QPoint(1000 + gap, 1000 - 730);
        QTest::newRow("main window partly off the top")
            << QRect(100, -40, 900, 700) << exif << screen << QPoint(1000 + gap, 0);
        // The right side would end past 2880 and the left would start before 1600, so x is 2500 -
        // 400.
        QTest::newRow("second screen with a panel, no room beside")
            << QRect(1700, 40, 800, 600) << exif << QRect(1600, 32, 1280, 992) << QPoint(2100, 40);
        QTest::newRow("window larger than the screen keeps its corner on it")
            << QRect(0, 0, 800, 600) << QSize(400, 1200) << QRect(0, 0, 1280, 800)
            << QPoint(800 + gap, 0);
    }

    void beside() {
        QFETCH(QRect, anchor);
        QFETCH(QSize, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, topLeft);
        const QPoint placed = WindowPlacement::beside(anchor, frame, available);
        QCOMPARE(placed, topLeft);
        // A frame taller than the area cannot be contained, so the last row checks only its
        // corner.
        if (frame.height() <= available.height())
            QVERIFY(available.contains(QRect(placed, frame)));
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
