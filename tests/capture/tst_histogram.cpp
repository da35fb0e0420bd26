/*
 * Checks Histogram on small pictures built in memory, where the right answer follows from how the
 * picture was made. Channel counts are held against OpenCV's own calcHist, the drawn strips
 * against the columns in which a known tone must show, and the peaking and clipping overlays
 * against the pixels that may carry a mark. The helpers build the pictures and reduce a strip or
 * overlay to a number or a list that can be compared. Table tests take their rows from the slot of
 * the same name ending in _data, and no state is shared between tests.
 */
#include "capture/Histogram.h"

#include <QRandomGenerator>
#include <QtTest>

#include <opencv2/imgproc.hpp>

namespace {
QImage filled(int width, int height, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// Squares of `cell` pixels, black and white; blurred by averaging when asked.
QImage checkerboard(int size, int cell, bool blurred = false) {
    // Integer division gives the square and the parity of both indices its colour: with cells of
    // 4, pixel (5, 2) has 1 + 0 = 1 and is white, pixel (5, 6) has 1 + 1 = 2 and is black.
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, ((x / cell + y / cell) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    if (!blurred)
        return image;
    // The matrix is a view on the image's own bytes, so blurring in place changes the image that
    // is returned. The zero size lets OpenCV derive the kernel from the sigma of 6.
    cv::Mat mat(size, size, CV_8UC4, image.bits(), image.bytesPerLine());
    cv::GaussianBlur(mat, mat, cv::Size(0, 0), 6.0);
    return image;
}

int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) == 255;
    return count;
}

// The columns in which a histogram strip has any paint.
QList<int> paintedColumns(const QImage& strip) {
    QList<int> columns;
    for (int x = 0; x < strip.width(); ++x)
        for (int y = 0; y < strip.height(); ++y)
            if (qAlpha(strip.pixel(x, y)) != 0) {
                columns << x;
                // One painted pixel is enough. Leaving the column here lists it once, so the
                // result is ascending and free of duplicates, as the expected lists are.
                break;
            }
    return columns;
}
} // namespace

class TestHistogram : public QObject {
    Q_OBJECT
private slots:
    void countsMatchOpenCvPerChannel_data();
    void countsMatchOpenCvPerChannel();
    void drawings_data();
    void drawings();
    void peakingMarksSharpDetailOnly_data();
    void peakingMarksSharpDetailOnly();
    void peakingBorderAndSmallPictures();
    void clippingMarksOnlyFullChannels();
};

void TestHistogram::countsMatchOpenCvPerChannel_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("xrgb32") << int(QImage::Format_RGB32);
    QTest::newRow("rgba8888") << int(QImage::Format_RGBA8888);
    QTest::newRow("rgb888 (converted)") << int(QImage::Format_RGB888);
}

void TestHistogram::countsMatchOpenCvPerChannel() {
    QFETCH(int, format);
    // The odd width makes row padding show: in RGB888 a row is 97 * 3 = 291 bytes, padded to 292,
    // so counting without the stride would drift.
    QImage image(97, 61, QImage::Format_RGB32);
    // The fixed seed repeats the same pixels on every run, so a failure can be reproduced.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xff000000u | random.bounded(0x1000000u));
    image = image.convertToFormat(QImage::Format(format));

    const Histogram::Counts counts = Histogram(image, false).counts();

    // The bare OpenCV sequence: split, grey, calcHist per channel.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // RGBA8888 stores its bytes as R, G, B, A, so the split puts red, green and blue in planes 0
    // to 2. The view borrows the memory of rgba, which has to outlive it.
    cv::Mat mat(rgba.height(), rgba.width(), CV_8UC4, rgba.bits(), rgba.bytesPerLine());
    std::vector<cv::Mat> planes;
    cv::split(mat, planes);
    cv::Mat grey;
    cv::cvtColor(mat, grey, cv::COLOR_RGBA2GRAY);
    // The order must match the first index of counts.bins, with grey as the fourth channel.
    const cv::Mat channels[4] = {planes[0], planes[1], planes[2], grey};
    // calcHist excludes the upper bound, so 255 bins over 0 to 255 are one value wide each: 254
    // lands in bin 254, and 255 is not counted.
    const int bins = 255;
    const float range[] = {0, 255};
    const float* ranges = range;
    for (int c = 0; c < 4; ++c) {
        cv::Mat expected;
        cv::calcHist(&channels[c], 1, nullptr, cv::Mat(), expected, 1, &bins, &ranges);
        for (int v = 0; v < bins; ++v)
            QCOMPARE(counts.bins[c][v], expected.at<float>(v));
    }
}

void TestHistogram::drawings_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QList<int>>("redColumns");
    // White stands for luma. For the constant picture it is 0.299 * 100 = 29.9, rounded to 30,
    // hence columns 29 to 31 while red has 99 to 101.
    QTest::addColumn<QList<int>>("whiteColumns");
    // One value: a single spike, drawn by the bars on either side of its bin.
    QTest::newRow("constant") << filled(40, 30, qRgb(100, 0, 0)) << QList<int>{99, 100, 101}
                              << QList<int>{29, 30, 31};
    // Two tones: two spikes of equal height.
    QImage twoTone = filled(40, 30, qRgb(10, 10, 10));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 40; ++x)
            twoTone.setPixel(x, y, qRgb(200, 200, 200));
    QTest::newRow("two tones") << twoTone << QList<int>{9, 10, 11, 199, 200, 201}
                               << QList<int>{9, 10, 11, 199, 200, 201};
    // 255 lies outside the range: white leaves every strip empty.
    QTest::newRow("pure white") << filled(40, 30, qRgb(255, 255, 255)) << QList<int>{}
                                << QList<int>{};
    QTest::newRow("empty picture") << QImage() << QList<int>{} << QList<int>{};
}

void TestHistogram::drawings() {
    QFETCH(QImage, image);
    QFETCH(QList<int>, redColumns);
    QFETCH(QList<int>, whiteColumns);
    const Histogram histogram(image);
    for (const QImage& strip :
         {histogram.histRedImage(), histogram.histGreenImage(), histogram.histBlueImage(),
          histogram.histWhiteImage(), histogram.histImage()}) {
        QCOMPARE(strip.size(), QSize(Histogram::kHistWidth, Histogram::kHistHeight));
        QVERIFY(strip.hasAlphaChannel());
    }
    QCOMPARE(paintedColumns(histogram.histRedImage()), redColumns);
    QCOMPARE(paintedColumns(histogram.histWhiteImage()), whiteColumns);
    // The lists without columns stop here, since index 1 below would be out of range. Index 1 is
    // the middle of the first three columns, the spike's own bin.
    if (!redColumns.isEmpty()) {
        // The spike reaches the top row; the strip's colour is the channel's.
        const QImage red = histogram.histRedImage();
        QCOMPARE(red.pixel(redColumns[1], 0), qRgba(255, 0, 0, 255));
        // Luma is painted last in the combination.
        const QImage combined = histogram.histImage();
        // In the two-tone row all four channels have a spike at column 10, so white there shows
        // the order of painting. In the constant row luma is alone at column 30.
        QCOMPARE(combined.pixel(whiteColumns[1], Histogram::kHistHeight - 1),
                 qRgba(255, 255, 255, 255));
        // Exactly the four channels drawn over each other in that order.
        QImage drawn(Histogram::kHistWidth, Histogram::kHistHeight, QImage::Format_RGBA8888);
        // A new QImage holds undefined pixels. Clearing it first leaves only the bars as paint.
        drawn.fill(Qt::transparent);
        cv::Mat target(drawn.height(), drawn.width(), CV_8UC4, drawn.bits(),
                       size_t(drawn.bytesPerLine()));
        const Histogram::Counts counts = histogram.counts();
        const cv::Scalar colours[4] = {
            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        for (int channel = 0; channel < 4; ++channel)
            Histogram::drawChannel(counts.bins[channel], target, colours[channel]);
        QCOMPARE(combined, drawn);
    }
}

void TestHistogram::peakingMarksSharpDetailOnly_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("colour");
    QTest::addColumn<QRgb>("mark");
    QTest::newRow("level 0 red") << 0 << 0 << qRgba(255, 0, 0, 255);
    QTest::newRow("level 1 green") << 1 << 1 << qRgba(0, 255, 0, 255);
    QTest::newRow("level 2 blue") << 2 << 2 << qRgba(0, 0, 255, 255);
    QTest::newRow("level 7, colour 5: black") << 7 << 5 << qRgba(0, 0, 0, 255);
}

void TestHistogram::peakingMarksSharpDetailOnly() {
    QFETCH(int, level);
    QFETCH(int, colour);
    QFETCH(QRgb, mark);
    // Sixteen squares a side have 15 * 15 = 225 inner corners, so more than 100 marks remain
    // likely even without those near the edge.
    const QImage sharp = Histogram(checkerboard(64, 4), false).peakingFocusImage(level, colour);
    QCOMPARE(sharp.size(), QSize(64, 64));
    QVERIFY(opaquePixels(sharp) > 100);
    // Square corners are where the mixed derivative answers; every mark has
    // the chosen colour.
    for (int y = 0; y < sharp.height(); ++y)
        for (int x = 0; x < sharp.width(); ++x)
            if (qAlpha(sharp.pixel(x, y)) != 0)
                QCOMPARE(sharp.pixel(x, y), mark);
    // The blur spreads each edge over many pixels, so the derivative must stay under the threshold
    // at every level in the table, including the lowest.
    const QImage soft =
        Histogram(checkerboard(64, 16, true), false).peakingFocusImage(level, colour);
    QCOMPARE(opaquePixels(soft), 0);
}

void TestHistogram::peakingBorderAndSmallPictures() {
    QCOMPARE(Histogram::peakingThreshold(0), 10);
    QCOMPARE(Histogram::peakingThreshold(1), 20);
    QCOMPARE(Histogram::peakingThreshold(2), 30);
    QCOMPARE(Histogram::peakingThreshold(-1), 30);
    // Squares of 3 put corners at 3, 6 and so on up to 39, so some fall inside the border on each
    // side and have to be left out there.
    const QImage overlay = Histogram(checkerboard(40, 3), false).peakingFocusImage(0, 0);
    for (int i = 0; i < 40; ++i)
        for (int edge = 0; edge < Histogram::kPeakingBorder; ++edge) {
            QCOMPARE(qAlpha(overlay.pixel(i, edge)), 0);
            QCOMPARE(qAlpha(overlay.pixel(edge, i)), 0);
            QCOMPARE(qAlpha(overlay.pixel(i, 39 - edge)), 0);
            QCOMPARE(qAlpha(overlay.pixel(39 - edge, i)), 0);
        }
    // Without this check an overlay with no marks at all would pass the border loop.
    QVERIFY(opaquePixels(overlay) > 0);
    // Ten pixels or fewer on a side: nothing is marked.
    QCOMPARE(opaquePixels(Histogram(checkerboard(10, 3), false).peakingFocusImage(0, 0)), 0);
    QVERIFY(Histogram(QImage(), false).peakingFocusImage(0, 0).isNull());
}

void TestHistogram::clippingMarksOnlyFullChannels() {
    // 254 is one below full and must stay unmarked. On the right green alone is full, which shows
    // that one channel is enough.
    QImage image = filled(32, 32, qRgb(254, 254, 254));
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x)
            image.setPixel(x, y, qRgb(10, 255, 10));
    const QImage clipping = Histogram(image, false).clippingImage();
    int left = 0, right = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            (x < 16 ? left : right) += qAlpha(clipping.pixel(x, y)) != 0;
    QCOMPARE(left, 0);
    // Striped: about half of the clipped half.
    QVERIFY(right > 16 * 32 / 3 && right < 16 * 32 * 2 / 3);
    // In a colour of its own: none that peaking may draw in.
    QRgb stripe = 0;
    // Zero stands for nothing found yet. The stripes must cross the top row within the right half,
    // or the check after the loop fails.
    for (int x = 16; x < 32 && !stripe; ++x)
        if (qAlpha(clipping.pixel(x, 0)) != 0)
            stripe = clipping.pixel(x, 0);
    QVERIFY(stripe != 0);
    // Rebuilding the colour without its alpha keeps a half-transparent red from passing as
    // different from red.
    for (const QRgb peaking : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)})
        QVERIFY(qRgb(qRed(stripe), qGreen(stripe), qBlue(stripe)) != peaking);
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
QTEST_MAIN(TestHistogram)
#include "tst_histogram.moc"
