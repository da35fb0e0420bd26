/*
 * Checks the picture aids for exposure and framing on small synthetic images whose right answers
 * can be worked out beforehand. The helpers build a flat grey or a ramp, reduce an image to its
 * luma through Histogram, and count the marked pixels of an overlay. The tests pass these to the
 * zebra, false colour, waveform and overlay code one at a time, and the last test runs several of
 * them together through LiveViewAnalysis. Table-driven tests take their rows from the slot of the
 * same name ending in _data. Nothing is shared between tests, so they can run in any order.
 */
#include "capture/FalseColour.h"
#include "capture/Histogram.h"
#include "capture/LiveViewAnalysis.h"
#include "capture/ReferenceOverlay.h"
#include "capture/Waveform.h"
#include "capture/ZebraStripes.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

namespace {
// Red, green and blue are equal, so the luma of such a picture is the value itself and the tests
// can speak of levels directly.
QImage grey(int width, int height, int value) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(value, value, value));
    return image;
}

// Column x holds grey level x (a 256-wide left-to-right ramp).
QImage ramp(int height = 8) {
    QImage image(256, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 256; ++x)
            image.setPixel(x, y, qRgb(x, x, x));
    return image;
}

cv::Mat lumaOf(const QImage& image) {
    // The Histogram is a temporary that is gone when this returns, so the clone gives the caller a
    // matrix with its own pixels.
    return Histogram(image, false).luma().clone();
}

// Counts the pixels that are not fully transparent. The bounds are inclusive because QRect's
// bottom() and right() are the last row and column inside it. The area is not clipped, so it must
// lie within the overlay.
int marked(const QImage& overlay, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qAlpha(overlay.pixel(x, y)) != 0;
    return count;
}
} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table, and its partner runs once per row.
class TestExposureAids : public QObject {
    Q_OBJECT
private slots:
    void zebrasMarkAboveAndBelowTheLevels_data();
    void zebrasMarkAboveAndBelowTheLevels();
    void zebraStripesMoveWithTheFrame();
    void falseColourBandsOnARamp_data();
    void falseColourBandsOnARamp();
    void waveformColumnsOfARamp();
    void paradeSeparatesTheChannels();
    void waveformDrawingHasItsLinesAndTrace();
    void overlayOfAKnownDifference_data();
    void overlayOfAKnownDifference();
    void overlayFollowsOrientationAndCrop_data();
    void overlayFollowsOrientationAndCrop();
    void zoomCropStaysInThePicture_data();
    void zoomCropStaysInThePicture();
    void analysisComputesOnlyWhatIsAsked();
};

// Levels are percentages of 255, while the patch is a luma value. A default of 95 % means 242.25,
// so 247 is marked and 242 is not. In the shadows 5 % means 12.75, which marks 8. Rows that expect
// no mark carry QRgb(0) as a filler, since the test returns before it looks at the colour.
void TestExposureAids::zebrasMarkAboveAndBelowTheLevels_data() {
    QTest::addColumn<int>("patch"); // luma of the flat middle patch
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("shadows");
    QTest::addColumn<int>("shadowLevel");
    QTest::addColumn<bool>("patchMarked");
    QTest::addColumn<QRgb>("colour");
    const int p97 = 247; // 97 % of 255, rounded
    QTest::newRow("97 % patch, default 95 %")
        << p97 << 95 << false << 5 << true << ZebraStripes::kHighlight;
    QTest::newRow("97 % patch, level 90 %")
        << p97 << 90 << false << 5 << true << ZebraStripes::kHighlight;
    // 98 % of 255 is 249.9, so 247 stays below it.
    QTest::newRow("97 % patch, level 98 %") << p97 << 98 << false << 5 << false << QRgb(0);
    QTest::newRow("97 % patch, level 100 %") << p97 << 100 << false << 5 << false << QRgb(0);
    // 242 is 94.9 %: just under the default level.
    QTest::newRow("just under 95 %") << 242 << 95 << false << 5 << false << QRgb(0);
    QTest::newRow("3 % patch, shadows at 5 %")
        << 8 << 95 << true << 5 << true << ZebraStripes::kShadow;
    QTest::newRow("3 % patch, shadows off") << 8 << 95 << false << 5 << false << QRgb(0);
    // 2 % of 255 is 5.1, so 8 is too bright to count as shadow.
    QTest::newRow("3 % patch, shadows at 2 %") << 8 << 95 << true << 2 << false << QRgb(0);
}

void TestExposureAids::zebrasMarkAboveAndBelowTheLevels() {
    QFETCH(int, patch);
    QFETCH(int, level);
    QFETCH(bool, shadows);
    QFETCH(int, shadowLevel);
    QFETCH(bool, patchMarked);
    QFETCH(QRgb, colour);
    // A mid-grey frame with a flat 32 × 32 patch in the middle.
    QImage frame = grey(96, 64, 128);
    // Covers columns 32 to 63 and rows 16 to 47, which leaves the 16 rows above it plain mid grey
    // for the check that nothing there is marked.
    const QRect patchArea(32, 16, 32, 32);
    for (int y = patchArea.top(); y <= patchArea.bottom(); ++y)
        for (int x = patchArea.left(); x <= patchArea.right(); ++x)
            frame.setPixel(x, y, qRgb(patch, patch, patch));
    const QImage zebras =
        ZebraStripes::draw(lumaOf(frame), ZebraLevels{level, shadows, shadowLevel}, 0);
    QCOMPARE(zebras.size(), frame.size());
    // Nothing of the mid grey is marked.
    QCOMPARE(marked(zebras, QRect(0, 0, 96, 16)), 0);
    // The patch has 1024 pixels, so 512 must be marked. The exact half depends on how the stripes
    // fit a side of 32: a change to the stripe period can upset this count even if the stripes are
    // still drawn properly.
    const int inPatch = marked(zebras, patchArea);
    if (!patchMarked) {
        QCOMPARE(inPatch, 0);
        return;
    }
    // Stripes and gaps of equal width: half the patch.
    QCOMPARE(inPatch, 32 * 32 / 2);
    // The gaps are transparent and are skipped; each marked pixel must have exactly the colour of
    // its row in the table.
    for (int y = patchArea.top(); y <= patchArea.bottom(); ++y)
        for (int x = patchArea.left(); x <= patchArea.right(); ++x)
            if (qAlpha(zebras.pixel(x, y)) != 0)
                QCOMPARE(zebras.pixel(x, y), colour);
}

void TestExposureAids::zebraStripesMoveWithTheFrame() {
    // 250 is 98 % of 255, above the default highlight level, so the whole picture is striped and
    // the pattern can be compared everywhere.
    const cv::Mat luma = lumaOf(grey(40, 40, 250));
    const ZebraLevels levels;
    // copy() is deep, so the images compared here stay independent of each other and of anything
    // draw() may reuse between calls.
    const QImage first = ZebraStripes::draw(luma, levels, ZebraStripes::phaseFor(0)).copy();
    const QImage later = ZebraStripes::draw(luma, levels, ZebraStripes::phaseFor(4)).copy();
    QVERIFY(first != later);
    // Diagonal: a pixel's mark is that of its neighbour one up and one right.
    for (int y = 1; y < 40; ++y)
        for (int x = 0; x < 39; ++x)
            QCOMPARE(first.pixel(x, y), first.pixel(x + 1, y - 1));
    // A whole period on, the stripes are where they were.
    const int period = ZebraStripes::kPeriod;
    // Frame 2 * kPeriod must look like frame 0. A phase that moves half a pixel per frame has then
    // gone exactly one period, and one that moves a whole pixel has gone two.
    const QImage round =
        ZebraStripes::draw(luma, levels, ZebraStripes::phaseFor(quint64(2 * period))).copy();
    QCOMPARE(round, first);
}

void TestExposureAids::falseColourBandsOnARamp_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QRgb>("colour");
    // Looks the colour up by key, so a new colour in the table needs no change here. An unknown
    // key gives 0, which has zero alpha and cannot equal a pixel of the opaque mapped image, so
    // the row fails. It is written QRgb(0) because both returns of the lambda must deduce the same
    // type.
    const auto band = [](const char* key) {
        for (const FalseColour::Band& b : FalseColour::bands())
            if (qstrcmp(b.key, key) == 0)
                return b.colour;
        return QRgb(0);
    };
    QTest::newRow("black 0") << 0 << band("False Colour Black");
    QTest::newRow("black 5") << 5 << band("False Colour Black");
    QTest::newRow("shadows 6") << 6 << band("False Colour Shadows");
    QTest::newRow("shadows 25") << 25 << band("False Colour Shadows");
    // The first level past the shadows band. Levels between bands keep their grey, so 26 and 126
    // are expected unchanged.
    QTest::newRow("grey 26 as it is") << 26 << qRgb(26, 26, 26);
    QTest::newRow("18 % grey (sRGB 118)") << 118 << band("False Colour Mid Grey");
    QTest::newRow("mid grey 110") << 110 << band("False Colour Mid Grey");
    QTest::newRow("grey 126 as it is") << 126 << qRgb(126, 126, 126);
    QTest::newRow("skin 170") << 170 << band("False Colour Skin");
    QTest::newRow("bright 240") << 240 << band("False Colour Bright");
    QTest::newRow("clipped 250") << 250 << band("False Colour Clipped");
    QTest::newRow("clipped 255") << 255 << band("False Colour Clipped");
}

void TestExposureAids::falseColourBandsOnARamp() {
    QFETCH(int, level);
    QFETCH(QRgb, colour);
    // Column x of the ramp has luma x, so column "level" of the mapped image shows what that level
    // turns into.
    const QImage mapped = FalseColour::map(lumaOf(ramp()));
    QCOMPARE(mapped.size(), QSize(256, 8));
    QCOMPARE(mapped.format(), QImage::Format_RGB32);
    for (int y = 0; y < mapped.height(); ++y)
        QCOMPARE(mapped.pixel(level, y), colour);
    // Every band's colour differs from its neighbours and from grey, so the
    // legend can be read.
    const QList<FalseColour::Band>& bands = FalseColour::bands();
    // The bands must be listed from dark to bright and may not share a level, hence the strict
    // comparison of one band's high with the next one's low. Gaps between them are allowed. A band
    // colour with three equal channels would pass for an unmapped grey.
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const QRgb c = bands[i].colour;
        QVERIFY(!(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)));
        if (i > 0)
            QVERIFY(bands[i - 1].high < bands[i].low);
    }
}

void TestExposureAids::waveformColumnsOfARamp() {
    // A 720-wide ramp: each drawing column covers two frame columns.
    QImage frame(720, 11, QImage::Format_RGB32); // an odd row count: the last row alone
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            // Runs from 0 in column 0 to 255 in column 719. The division rounds down, and the
            // expected range below has to round the same way.
            const int v = x * 255 / 719;
            frame.setPixel(x, y, qRgb(v, v, v));
        }
    const Waveform::Counts counts = Waveform::count(Histogram(frame, false), Waveform::Mode::Luma);
    QCOMPARE(counts.sections, 1);
    QCOMPARE(counts.columns, Waveform::kWidth);
    for (int c = 0; c < Waveform::kWidth; ++c) {
        uint32_t total = 0;
        // A waveform row stands for two grey levels, so a level is halved to find its row. For c =
        // 104 the frame columns 208 and 209 have levels 73 and 74, which allows rows 36 and 37 and
        // no others.
        for (int row = 0; row < Waveform::kLevels; ++row) {
            const uint32_t n = counts.at(0, c, row);
            total += n;
            if (n == 0)
                continue;
            // Only the levels of the column's own two frame columns.
            const int low = (2 * c) * 255 / 719 / 2, high = (2 * c + 1) * 255 / 719 / 2;
            QVERIFY2(row >= low && row <= high, qPrintable(QStringLiteral("column %1").arg(c)));
        }
        // Two frame columns of 11 rows give 22 counts. A total of 20 would mean that the odd last
        // row was dropped, 24 that it was counted twice.
        QCOMPARE(total, 2u * 11u);
    }
}

void TestExposureAids::paradeSeparatesTheChannels() {
    QImage frame(300, 6, QImage::Format_RGBA8888);
    frame.fill(QColor(200, 100, 20));
    // The right half has no red.
    for (int y = 0; y < 6; ++y)
        for (int x = 150; x < 300; ++x)
            frame.setPixel(x, y, qRgb(0, 100, 20));
    // Sections 0, 1 and 2 are red, green and blue, each a third of the drawing wide. Rows are
    // again half the level: 200 is in row 100, 100 in row 50 and 20 in row 10.
    const Waveform::Counts counts =
        Waveform::count(Histogram(frame, false), Waveform::Mode::Parade);
    QCOMPARE(counts.sections, 3);
    QCOMPARE(counts.columns, Waveform::kWidth / 3);
    const int half = counts.columns / 2;
    QVERIFY(counts.at(0, 0, 100) > 0); // red 200 on the left
    QCOMPARE(counts.at(0, counts.columns - 1, 100), 0u);
    QVERIFY(counts.at(0, counts.columns - 1, 0) > 0); // no red on the right
    // The middle column lies where the red changes. Only green and blue are checked there, as they
    // are the same on both sides.
    for (const int c : {0, half, counts.columns - 1}) {
        QVERIFY(counts.at(1, c, 50) > 0); // green 100 all across
        QVERIFY(counts.at(2, c, 10) > 0); // blue 20 all across
    }
}

void TestExposureAids::waveformDrawingHasItsLinesAndTrace() {
    const QImage drawing =
        Waveform::draw(Histogram(grey(360, 40, 200), false), Waveform::Mode::Luma);
    QCOMPARE(drawing.size(), QSize(Waveform::kWidth, Waveform::kLevels));
    // 0, 50 and 100 % lines across.
    for (const int level : {0, 128, 255})
        for (const int x : {0, 17, Waveform::kWidth - 1})
            QCOMPARE(drawing.pixel(x, Waveform::rowFor(level)), Waveform::kLine);
    // A flat frame is one full-brightness white line at its level.
    for (const int x : {0, 180, Waveform::kWidth - 1})
        QCOMPARE(drawing.pixel(x, Waveform::rowFor(200)), qRgb(255, 255, 255));
    // Level 150 has neither trace nor line, so the background must show.
    QCOMPARE(drawing.pixel(5, Waveform::rowFor(150)), Waveform::kBackground);
    // A null picture gives a null drawing, not an empty graph with lines.
    QVERIFY(Waveform::draw(Histogram(QImage(), false), Waveform::Mode::Parade).isNull());
}

// Each channel is mixed as live * (100 - opacity) + reference * opacity, over 100. At 25 % red is
// 150 + 25 = 175 and green is 75 + 40 = 115. The difference is absolute, so green 100 against 160
// gives 60, and the opacity of 50 in that row does not weaken it.
void TestExposureAids::overlayOfAKnownDifference_data() {
    QTest::addColumn<int>("opacity");
    QTest::addColumn<bool>("difference");
    QTest::addColumn<QRgb>("expected"); // live (200, 100, 40) with reference (100, 160, 40)
    QTest::newRow("0 %: live only") << 0 << false << qRgb(200, 100, 40);
    QTest::newRow("50 %") << 50 << false << qRgb(150, 130, 40);
    QTest::newRow("25 %") << 25 << false << qRgb(175, 115, 40);
    QTest::newRow("100 %: reference only") << 100 << false << qRgb(100, 160, 40);
    QTest::newRow("difference") << 50 << true << qRgb(100, 60, 0);
}

void TestExposureAids::overlayOfAKnownDifference() {
    QFETCH(int, opacity);
    QFETCH(bool, difference);
    QFETCH(QRgb, expected);
    // 37 wide: the rows' last bytes go through the plain loop too.
    QImage live(37, 5, QImage::Format_RGB32);
    live.fill(qRgb(200, 100, 40));
    QImage reference(74, 10, QImage::Format_RGB888); // another size and format
    reference.fill(qRgb(100, 160, 40));
    OverlaySettings settings;
    settings.reference = reference;
    settings.opacityPercent = opacity;
    settings.difference = difference;
    const QImage shown = ReferenceOverlay::compose(live, settings);
    QCOMPARE(shown.size(), live.size());
    // The two opposite corners and the middle; (36, 4) is the very last pixel, at the end of an
    // odd-length row.
    for (const QPoint p : {QPoint(0, 0), QPoint(36, 4), QPoint(18, 2)})
        QCOMPARE(shown.pixel(p), expected);
    // Where live and reference agree, the difference is black.
    if (difference) {
        QCOMPARE(ReferenceOverlay::difference(live, live).pixel(3, 3), qRgb(0, 0, 0));
    }
    // Without a reference the live picture must come back unchanged, whatever the other settings
    // say.
    settings.reference = QImage();
    QCOMPARE(ReferenceOverlay::compose(live, settings), live);
}

// rotate counts quarter turns counter-clockwise, and crop is given in fractions of the picture. An
// odd number of turns swaps the sides, so the turned row asks for a 20 × 40 frame.
void TestExposureAids::overlayFollowsOrientationAndCrop_data() {
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QRectF>("crop");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QPoint>("redAt"); // where the reference's red corner lands
    const QRectF whole(0, 0, 1, 1);
    QTest::newRow("as taken") << false << 0 << whole << QSize(40, 20) << QPoint(0, 0);
    QTest::newRow("mirrored") << true << 0 << whole << QSize(40, 20) << QPoint(39, 0);
    // A quarter turn counter-clockwise: the top-left corner goes bottom-left.
    QTest::newRow("turned") << false << 1 << whole << QSize(20, 40) << QPoint(0, 39);
    QTest::newRow("half turn") << false << 2 << whole << QSize(40, 20) << QPoint(39, 19);
    // Zoomed into the top-left quarter: the red corner covers the frame's.
    QTest::newRow("zoomed crop") << false << 0 << QRectF(0, 0, 0.5, 0.5) << QSize(40, 20)
                                 << QPoint(0, 0);
}

void TestExposureAids::overlayFollowsOrientationAndCrop() {
    QFETCH(bool, mirror);
    QFETCH(int, rotate);
    QFETCH(QRectF, crop);
    QFETCH(QSize, frameSize);
    QFETCH(QPoint, redAt);
    // An 80 × 40 reference, black but for a red 8 × 8 top-left corner.
    QImage reference(80, 40, QImage::Format_RGB32);
    reference.fill(Qt::black);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reference.setPixel(x, y, qRgb(255, 0, 0));
    OverlaySettings settings;
    settings.reference = reference;
    settings.mirror = mirror;
    settings.rotate = rotate;
    settings.crop = crop;
    const QImage shown = ReferenceOverlay::prepared(settings, frameSize);
    QCOMPARE(shown.size(), frameSize);
    QCOMPARE(shown.pixel(redAt), qRgb(255, 0, 0));
    // The point reflected through the centre of the frame: (0, 39) in a 20 × 40 frame gives (19,
    // 0). It must be black, so a picture that is red all over cannot pass.
    const QPoint opposite(frameSize.width() - 1 - redAt.x(), frameSize.height() - 1 - redAt.y());
    QCOMPARE(shown.pixel(opposite), qRgb(0, 0, 0));
    // Half of the 80 × 40 reference is 40 × 20, the size of the frame, so the red corner keeps its
    // 8 pixels and ends at (7, 7). Uncropped it would shrink to 4.
    if (crop != QRectF(0, 0, 1, 1)) {
        // Twice the size when zoomed in two times.
        QCOMPARE(shown.pixel(7, 7), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(9, 9), qRgb(0, 0, 0));
    }
}

// The crop has sides of 1 / factor and is centred on the point, then pushed back inside the
// picture. At 5x around x = 0.02 the left edge would be 0.02 - 0.1 = -0.08 and becomes 0. At 10x
// around x = 1.0 it would be 0.95 and becomes 0.9, the furthest a side of 0.1 can go.
void TestExposureAids::zoomCropStaysInThePicture_data() {
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRectF>("crop");
    QTest::newRow("not zoomed") << QPointF(0.2, 0.2) << 1.0 << QRectF(0, 0, 1, 1);
    QTest::newRow("5x in the middle") << QPointF(0.5, 0.5) << 5.0 << QRectF(0.4, 0.4, 0.2, 0.2);
    QTest::newRow("5x at the top-left edge")
        << QPointF(0.02, 0.05) << 5.0 << QRectF(0, 0, 0.2, 0.2);
    QTest::newRow("10x at the bottom-right edge")
        << QPointF(1.0, 0.98) << 10.0 << QRectF(0.9, 0.9, 0.1, 0.1);
}

void TestExposureAids::zoomCropStaysInThePicture() {
    QFETCH(QPointF, centre);
    QFETCH(double, factor);
    QFETCH(QRectF, crop);
    const QRectF got = ReferenceOverlay::zoomCrop(centre, factor);
    // Fractions such as 0.4 and 0.1 have no exact binary form, so each number is compared within a
    // tolerance. On failure the message shows the crop that was returned.
    QVERIFY2(qAbs(got.x() - crop.x()) < 1e-9 && qAbs(got.y() - crop.y()) < 1e-9 &&
                 qAbs(got.width() - crop.width()) < 1e-9 &&
                 qAbs(got.height() - crop.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(got.x())
                            .arg(got.y())
                            .arg(got.width())
                            .arg(got.height())));
}

void TestExposureAids::analysisComputesOnlyWhatIsAsked() {
    const QImage frame = ramp(64);
    AnalysisNeeds none;
    // A histogram alone draws nothing on the picture, so the other results stay null and
    // overFrame() is false.
    none.histogram = true;
    const AnalysisResult plain = LiveViewAnalysis::analyse(frame, 3, none);
    QVERIFY(plain.zebras.isNull() && plain.waveform.isNull() && plain.shown.isNull());
    QVERIFY(!none.overFrame());

    AnalysisNeeds needs;
    needs.zebras = ZebraLevels{};
    needs.waveform = Waveform::Mode::Parade;
    needs.falseColour = true;
    QImage reference(256, 64, QImage::Format_RGB32);
    reference.fill(Qt::black);
    needs.overlay.reference = reference;
    needs.overlay.opacityPercent = 50;
    // Half the frame in both directions. The zebras are made at this size, while the false colour
    // picture keeps the size of the frame.
    needs.displaySize = QSize(128, 32);
    QVERIFY(needs.overFrame());
    const AnalysisResult all = LiveViewAnalysis::analyse(frame, 4, needs);
    QCOMPARE(all.zebras.size(), QSize(128, 32));
    // Display column x covers frame levels 2x and 2x + 1. Columns 0 to 99 stop at level 199, below
    // the highlight level, and the dark end also stays unmarked because shadows are off by
    // default. Columns 124 to 127 hold levels 248 to 255, all above 242.25.
    QVERIFY(marked(all.zebras, QRect(0, 0, 100, 32)) == 0);
    QVERIFY(marked(all.zebras, QRect(124, 0, 4, 32)) > 0);
    QCOMPARE(all.waveform.size(), QSize(Waveform::kWidth, Waveform::kLevels));
    // False colour first, then half of a black reference over it.
    const QRgb clipped = FalseColour::scale()[255];
    // Half opacity is a weight of 128 out of 256, with 128 added to round. The black reference
    // adds nothing, so a channel of 255 becomes (32640 + 128) >> 8 = 128. Swapping the two steps
    // would colour the already darkened picture and give another result.
    QCOMPARE(all.shown.size(), frame.size());
    QCOMPARE(all.shown.pixel(255, 0),
             qRgb((qRed(clipped) * 128 + 128) >> 8, (qGreen(clipped) * 128 + 128) >> 8,
                  (qBlue(clipped) * 128 + 128) >> 8));
    // The frame number and the untouched input travel with the result, so source must equal the
    // frame even though shown has been recoloured.
    QCOMPARE(all.frame, 4u);
    QCOMPARE(all.source, frame);
}

// Runs on a QCoreApplication without a display, which is enough because the tests draw only into
// QImage. The moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestExposureAids)
#include "tst_exposureaids.moc"
