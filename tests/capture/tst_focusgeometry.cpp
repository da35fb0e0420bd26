/*
 * Checks the arithmetic that turns points and focus frames between camera, overlay and navigator,
 * and the rules for clicks, zoom steps and manual-focus steps. Most tests are pairs: a _data slot
 * fills a table of inputs and expected results, and the slot of the same name runs once per row.
 * The geometry tests share a small model builder whose camera space is twice the unturned overlay
 * on both axes, so expected values can be worked out by hand. The test class has no fields, so no
 * result depends on an earlier test.
 */
#include "capture/ClickRule.h"
#include "capture/FocusGeometry.h"
#include "capture/ManualFocusRule.h"

#include <QtTest>

#include <cmath>

using Brand = FocusGeometry::Brand;

namespace {
// A 600 × 400 overlay over a camera space of 1200 × 800.
FocusModel model(QPointF orgFocusPos, QSizeF block = {100, 80}, qint64 rotate = 0) {
    // The focus position in overlay coordinates is not filled in here. A test that needs it sets
    // it afterwards, as positionText does.
    FocusModel m;
    m.orgViewSize = QSizeF(1200, 800);
    // The picture's size in the overlay depends on the turn. The rotate given here must therefore
    // match the one given to the geometry, or the frame is scaled for the wrong picture.
    m.appViewSize = FocusModel::appViewSizeFor(QSizeF(600, 400), rotate);
    m.orgFocusPos = orgFocusPos;
    m.orgBlockSize = block;
    return m;
}

// The tolerance is absolute, so it also holds for coordinates that are 0, while products with 2/3
// may still differ in their last digits.
bool near(QPointF a, QPointF b) {
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}
} // namespace

class TestFocusGeometry : public QObject {
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void zeroSizedOverlayKeepsPoints();
    void focusFrame_data();
    void focusFrame();
    void focusFrameNeedsNumbers();
    void navigatorFrame_data();
    void navigatorFrame();
    void positionText_data();
    void positionText();
    void clickRules();
    void manualFocus_data();
    void manualFocus();
    void lensZoom_data();
    void lensZoom();
};

void TestFocusGeometry::conversions_data() {
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QPointF>("touch");
    QTest::addColumn<QPointF>("real");
    // W = 600, H = 400: r = 2/3.
    QTest::newRow("plain") << false << 0 << QPointF(120, 30) << QPointF(120, 30);
    // A turned picture must fit the height of 400, so it is only 400 × 2/3 = 266.67 wide. The
    // right edge lies there and not at 600.
    QTest::newRow("quarter: top-left to the right edge")
        << false << 1 << QPointF(0, 0) << QPointF(400.0 * 400 / 600, 0);
    // x comes from the touch's distance to the bottom, (400 - 30) × 2/3 = 246.67, and y from its
    // x, 120 × 2/3 = 80.
    QTest::newRow("quarter") << false << 1 << QPointF(120, 30) << QPointF(370 * 2.0 / 3, 80);
    QTest::newRow("half") << false << 2 << QPointF(120, 30) << QPointF(480, 370);
    // The opposite turn: x = 30 × 2/3 = 20 and y = (600 - 120) × 2/3 = 320.
    QTest::newRow("three quarters") << false << 3 << QPointF(120, 30) << QPointF(20, 320);
    QTest::newRow("mirror") << true << 0 << QPointF(120, 30) << QPointF(480, 30);
    // The mirror acts on the picture after the turn, within its turned width: 266.67 - 246.67 =
    // 20, with y unchanged.
    QTest::newRow("mirror quarter") << true << 1 << QPointF(120, 30) << QPointF(20, 80);
    // The half turn alone gives x = 480, and the mirror takes it back to 600 - 480 = 120. Only y
    // stays reflected.
    QTest::newRow("mirror half") << true << 2 << QPointF(120, 30) << QPointF(120, 370);
    QTest::newRow("mirror three quarters")
        << true << 3 << QPointF(120, 30) << QPointF(370 * 2.0 / 3, 320);
    QTest::newRow("rotate above 3 is 3") << false << 9 << QPointF(120, 30) << QPointF(20, 320);
}

void TestFocusGeometry::conversions() {
    QFETCH(bool, mirror);
    QFETCH(int, rotate);
    QFETCH(QPointF, touch);
    QFETCH(QPointF, real);
    const FocusGeometry geometry(QSizeF(600, 400), mirror, rotate);
    QVERIFY2(near(geometry.convertTouchPointToRealPoint(touch), real),
             qPrintable(QStringLiteral("got %1,%2")
                            .arg(geometry.convertTouchPointToRealPoint(touch).x())
                            .arg(geometry.convertTouchPointToRealPoint(touch).y())));
    // Each display conversion undoes its touch conversion.
    QVERIFY(near(geometry.convertRealPointToDisplayPoint(real), touch));
}

void TestFocusGeometry::zeroSizedOverlayKeepsPoints() {
    // The ratio H / W would divide by zero for the first size. For the second it would be 0, which
    // the way back could not undo. Mirror and quarter turn are both on, so an unchanged point
    // shows that the whole conversion is skipped.
    for (QSizeF size : {QSizeF(0, 400), QSizeF(600, 0)}) {
        const FocusGeometry geometry(size, true, 1);
        QCOMPARE(geometry.convertTouchPointToRealPoint(QPointF(5, 7)), QPointF(5, 7));
        QCOMPARE(geometry.convertRealPointToDisplayPoint(QPointF(5, 7)), QPointF(5, 7));
    }
}

void TestFocusGeometry::focusFrame_data() {
    QTest::addColumn<int>("brand");
    QTest::addColumn<int>("rotate");
    // The y of this rectangle is the frame's lower edge, measured upwards from the bottom of the
    // overlay. Canon's corner is 200 from the top and the block 40 high, so y = 400 - 200 - 40 =
    // 160.
    QTest::addColumn<QRectF>("expected");
    // Camera (600, 400) with a 100 × 80 block: picture (300, 200), block 50 × 40.
    // Nikon: the centre; upward y = 400 - 200.
    QTest::newRow("nikon") << int(Brand::Nikon) << 0 << QRectF(275, 180, 50, 40);
    // Canon: the top-left corner, so the frame lies below-right of it.
    QTest::newRow("canon") << int(Brand::Canon) << 0 << QRectF(300, 160, 50, 40);
    // The focus point is the middle of the overlay, so the half turn maps it onto itself: 600 -
    // 300 = 300 and 400 - 200 = 200.
    QTest::newRow("nikon half turn") << int(Brand::Nikon) << 2 << QRectF(275, 180, 50, 40);
    // The expected rectangle is the one the test passes in as the current frame. For this brand it
    // comes back untouched.
    QTest::newRow("other keeps its frame") << int(Brand::Other) << 0 << QRectF(10, 20, 30, 40);
}

void TestFocusGeometry::focusFrame() {
    QFETCH(int, brand);
    QFETCH(int, rotate);
    QFETCH(QRectF, expected);
    const FocusGeometry geometry(QSizeF(600, 400), false, rotate);
    const auto frame = geometry.focusFrame(model(QPointF(600, 400), {100, 80}, rotate),
                                           Brand(brand), 400, QRectF(10, 20, 30, 40));
    // QVERIFY leaves the test on failure, so the optional is never dereferenced while empty.
    QVERIFY(frame);
    QCOMPARE(*frame, expected);
}

void TestFocusGeometry::focusFrameNeedsNumbers() {
    FocusModel empty = model(QPointF(0, 0)); // no camera space yet
    // Scaling divides by the camera space, so with a size of 0 there is no frame to give.
    empty.orgViewSize = QSizeF(0, 0);
    const FocusGeometry geometry(QSizeF(600, 400), false, 0);
    QVERIFY(!geometry.focusFrame(empty, Brand::Nikon, 400, {}));
    // A quarter turn swaps the frame's sides and reflects its centre.
    const FocusGeometry turned(QSizeF(600, 400), false, 1);
    const auto frame =
        turned.focusFrame(model(QPointF(600, 400), {100, 80}, 1), Brand::Nikon, 400, {});
    QVERIFY(frame);
    // The turned picture is 266.67 wide and 400 high. The block is 100 × 266.67 / 1200 = 22.2 by
    // 80 × 400 / 800 = 40 before its sides are swapped, which gives 40 by 22.2.
    QCOMPARE(frame->size(), QSizeF(40, 100.0 * (400.0 * 400 / 600) / 1200));
}

void TestFocusGeometry::navigatorFrame_data() {
    QTest::addColumn<int>("brand");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<qint64>("rotate");
    QTest::addColumn<QRectF>("frame"); // y downwards in the navigator
    const int nikon = int(Brand::Nikon), canon = int(Brand::Canon);
    // Camera 1200 x 800, frame 120 x 80 at (300, 200); a 180 x 120 navigator
    // (120 x 180 for a quarter turn) shows it 18 x 12.
    QTest::newRow("nikon") << nikon << false << qint64(0) << QRectF(40.5, 27, 18, 12);
    // Canon's position is a corner, so the same numbers place the frame half a block further than
    // Nikon's: 40.5 + 9 = 49.5 and 27 + 6 = 33.
    QTest::newRow("canon: corner, half a block on")
        << canon << false << qint64(0) << QRectF(49.5, 33, 18, 12);
    // Reflected in the navigator's width, less the frame's own: 180 - 40.5 - 18 = 121.5.
    QTest::newRow("mirror") << nikon << true << qint64(0) << QRectF(121.5, 27, 18, 12);
    QTest::newRow("half turn") << nikon << false << qint64(2) << QRectF(121.5, 81, 18, 12);
    QTest::newRow("mirror, half turn") << nikon << true << qint64(2) << QRectF(40.5, 81, 18, 12);
    // The scale is 180 / 1200 = 0.15, so (300, 200) becomes (45, 30). Turned left, the centre lies
    // at (30, 180 - 45) = (30, 135), and half of 12 × 18 taken off gives (24, 126).
    QTest::newRow("quarter turn left") << nikon << false << qint64(1) << QRectF(24, 126, 12, 18);
    // Turned the other way, the centre lies at (120 - 30, 45) = (90, 45), so the corner is at (84,
    // 36).
    QTest::newRow("quarter turn right") << nikon << false << qint64(3) << QRectF(84, 36, 12, 18);
    QTest::newRow("mirror, quarter turn left")
        << nikon << true << qint64(1) << QRectF(24, 36, 12, 18);
}

void TestFocusGeometry::navigatorFrame() {
    QFETCH(int, brand);
    QFETCH(bool, mirror);
    QFETCH(qint64, rotate);
    QFETCH(QRectF, frame);
    // An odd number of quarter turns stands the picture upright, so the navigator's sides change
    // places.
    const QSizeF navigator = rotate % 2 ? QSizeF(120, 180) : QSizeF(180, 120);
    const auto placed = FocusGeometry::navigatorFrame(model({300, 200}, {120, 80}), navigator,
                                                      Brand(brand), mirror, rotate);
    QVERIFY(placed);
    // Comparing two opposite corners covers the size as well as the position.
    QVERIFY2(near(placed->topLeft(), frame.topLeft()) &&
                 near(placed->bottomRight(), frame.bottomRight()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(placed->x())
                            .arg(placed->y())
                            .arg(placed->width())
                            .arg(placed->height())));
    // No camera space or no navigator: nothing to draw.
    FocusModel empty = model({300, 200});
    empty.orgViewSize = QSizeF(0, 0);
    QVERIFY(!FocusGeometry::navigatorFrame(empty, navigator, Brand(brand), mirror, rotate));
    QVERIFY(
        !FocusGeometry::navigatorFrame(model({300, 200}), QSizeF(), Brand(brand), mirror, rotate));
}

void TestFocusGeometry::positionText_data() {
    QTest::addColumn<int>("brand");
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<QString>("text");
    // Picture to camera is × 2 on both axes.
    QTest::newRow("nikon integer parts") << int(Brand::Nikon) << QPointF(61.95, 22.6) << "123x45";
    // Doubled to (20, 10), less half a block of (50, 40), both coordinates would be -30. They are
    // held at 0.
    QTest::newRow("canon corner, clamped") << int(Brand::Canon) << QPointF(10, 5) << "0,0";
    // Here (400, 200) less (50, 40) gives (350, 160). Canon's text has a comma where Nikon's has
    // an x.
    QTest::newRow("canon half a block back") << int(Brand::Canon) << QPointF(200, 100) << "350,160";
    // The empty text stands for a missing value, since the test reads the result through value_or.
    QTest::newRow("other cameras send nothing") << int(Brand::Other) << QPointF(10, 10) << "";
}

void TestFocusGeometry::positionText() {
    QFETCH(int, brand);
    QFETCH(QPointF, click);
    QFETCH(QString, text);
    FocusModel m = model(QPointF(0, 0));
    // positionText takes the focus point from the model, so it has to be stored there first.
    m.appFocusPos = FocusPosition::appFocusPos(m, click, Brand(brand));
    QCOMPARE(FocusPosition::positionText(m, Brand(brand)).value_or(QString()), text);
    // A zero-sized area or camera space gives no command rather than an
    // infinite or meaningless one.
    FocusModel zeroArea = m;
    zeroArea.appViewSize = QSizeF(0, 0);
    QVERIFY(!FocusPosition::positionText(zeroArea, Brand(brand)));
    FocusModel zeroFrame = m;
    zeroFrame.orgViewSize = QSizeF(0, 0);
    QVERIFY(!FocusPosition::positionText(zeroFrame, Brand(brand)));
    // Nor does a camera space so vast that the coordinate passes any integer.
    FocusModel vastFrame = m;
    // 100 × 1e99 / 600 is about 1.7e98, far past the 9.2e18 a 64-bit integer can hold. Converting
    // such a double to an integer is undefined in C++, so the range must be checked before the
    // cast.
    vastFrame.orgViewSize = QSizeF(1e99, 1e99);
    vastFrame.appFocusPos = QPointF(100, 50);
    QVERIFY(!FocusPosition::positionText(vastFrame, Brand(brand)));
}

void TestFocusGeometry::clickRules() {
    // One rule object goes through all the steps below, so their order matters: each press starts
    // from the state the last one left.
    ClickRule rule;
    // The arguments are the point, whether it is the left button, and the click count. A first
    // press only schedules the single click and leaves the rule open to a double one.
    QCOMPARE(rule.mouseDown(QPointF(5, 6), true, 1), ClickRule::Press::ScheduleSingle);
    QVERIFY(rule.isPerformDouble());
    QCOMPARE(rule.mouseDown(QPointF(5, 6), true, 2), ClickRule::Press::Double);
    QVERIFY(!rule.isPerformDouble());

    // A single click while zoomed does nothing, and the next one still works.
    QCOMPARE(rule.mouseDown(QPointF(1, 2), true, 1), ClickRule::Press::ScheduleSingle);
    // The arguments are the lock and the current zoom step. Even when the click is turned down,
    // the timer ends the wait for a double click, so the next press starts afresh.
    QVERIFY(!rule.singleClickTimerFired(false, 1));
    QVERIFY(!rule.isPerformDouble());
    QCOMPARE(rule.mouseDown(QPointF(3, 4), true, 1), ClickRule::Press::ScheduleSingle);
    QVERIFY(rule.singleClickTimerFired(false, 0));
    QCOMPARE(rule.downPoint(), QPointF(3, 4));

    // A right click does not make a double click; a lock stops the single one.
    rule.mouseDown(QPointF(1, 1), true, 1);
    QCOMPARE(rule.mouseDown(QPointF(1, 1), false, 2), ClickRule::Press::Ignored);
    QVERIFY(!rule.singleClickTimerFired(true, 0));

    // The steps go round 0, 1, 2 and back to 0. The values outside that range, -1 and 3, lead to 0
    // too.
    QCOMPARE(ClickRule::nextZoomStep(0), 1L);
    QCOMPARE(ClickRule::nextZoomStep(-1), 0L);
    QCOMPARE(ClickRule::nextZoomStep(1), 2L);
    QCOMPARE(ClickRule::nextZoomStep(2), 0L);
    QCOMPARE(ClickRule::nextZoomStep(3), 0L);
}

void TestFocusGeometry::manualFocus_data() {
    // The marker -99 is turned into an empty optional by the test, so it cannot serve as a stored
    // value itself.
    QTest::addColumn<qlonglong>("stored"); // -99: absent
    QTest::addColumn<bool>("nearer");
    QTest::addColumn<bool>("nikon");
    QTest::addColumn<qlonglong>("drive");
    QTest::addColumn<QString>("image");
    QTest::newRow("canon nearer 0")
        << 0LL << true << false << 0LL << "ico_manualfocus_near1_normal";
    // Canon's farther indices start at 4, so size 2 gives 4 + 2 = 6. The image number is the size
    // plus one, hence far3.
    QTest::newRow("canon farther 2")
        << 2LL << false << false << 6LL << "ico_manualfocus_far3_normal";
    // For Nikon the sign carries the direction, with nearer negative. Sizes 0, 1 and 2 stand for
    // 128, 512 and 1024.
    QTest::newRow("nikon nearer 1")
        << 1LL << true << true << -512LL << "ico_manualfocus_near2_normal";
    QTest::newRow("nikon farther 2")
        << 2LL << false << true << 1024LL << "ico_manualfocus_far3_normal";
    QTest::newRow("too large reads as 2")
        << 7LL << false << true << 1024LL << "ico_manualfocus_far3_normal";
    QTest::newRow("negative reads as 0")
        << -4LL << true << true << -128LL << "ico_manualfocus_near1_normal";
    // A missing size counts as 0, which gives Canon's first farther index, 4, and the first image.
    QTest::newRow("absent") << -99LL << false << false << 4LL << "ico_manualfocus_far1_normal";
}

void TestFocusGeometry::manualFocus() {
    QFETCH(qlonglong, stored);
    QFETCH(bool, nearer);
    QFETCH(bool, nikon);
    QFETCH(qlonglong, drive);
    QFETCH(QString, image);
    const std::optional<long> value = stored == -99 ? std::nullopt : std::optional<long>(stored);
    QCOMPARE(ManualFocusRule::driveIndex(nearer, ManualFocusRule::stepSize(value), nikon),
             long(drive));
    // driveIndex gets a size already limited by stepSize, but buttonImage gets the stored value as
    // it is. It has to apply the same limits itself: 7 must still give far3.
    QCOMPARE(ManualFocusRule::buttonImage(nearer, 1, value), image);
    QVERIFY(ManualFocusRule::buttonImage(nearer, 0, value).endsWith(QLatin1String("_disable")));
    QVERIFY(ManualFocusRule::buttonImage(nearer, 2, value).endsWith(QLatin1String("_pressed")));
}

void TestFocusGeometry::lensZoom_data() {
    QTest::addColumn<bool>("nearer");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("amount");
    QTest::addColumn<qlonglong>("target"); // -1: nothing sent
    QTest::newRow("farther from the current position") << false << "40" << 2 << 42LL;
    // 99 + 3 = 102 is cut to the upper limit of 100.
    QTest::newRow("farther at the top is clamped") << false << "99" << 3 << 100LL;
    // 1 - 3 = -2 is raised to 0. As 0 is a valid target, "nothing sent" needs -1 as its marker.
    QTest::newRow("nearer at the bottom is clamped") << true << "1" << 3 << 0LL;
    QTest::newRow("not a number") << true << "abc" << 1 << -1LL;
}

void TestFocusGeometry::lensZoom() {
    QFETCH(bool, nearer);
    QFETCH(QString, current);
    QFETCH(int, amount);
    QFETCH(qlonglong, target);
    // The position and both limits are passed as text, so the rule must parse them and may return
    // no value.
    const auto value = ManualFocusRule::lensZoomTarget(nearer, current, "0", "100", amount);
    // Targets are held between 0 and 100, so a negative expectation can only mean that no value is
    // due.
    QCOMPARE(value.has_value(), target >= 0);
    if (value)
        QCOMPARE(*value, long(target));
}

// QTEST_MAIN supplies main() for this test class, so the file builds as a program of its own.
QTEST_MAIN(TestFocusGeometry)
#include "tst_focusgeometry.moc"
