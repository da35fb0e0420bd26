#include "frames/YCbCr2rgb.h"

#include <QImage>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// The lowest byte goes first: 640 is 0x280 and becomes 80 02 00 00. The array must already reach
// at least four bytes past `at`, since this overwrites and does not append.
void putLittleEndian32(QByteArray& bytes, int at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(quint8(value >> (8 * i)));
}

// Starts at the highest byte and shifts it up, so 80 02 00 00 gives 640 again. The cast to quint8
// matters where char is signed: 0x80 would otherwise be extended with ones and spoil the upper
// bits.
quint32 littleEndian32(const QByteArray& bytes, int at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// A YCbCr frame: 12 bytes of tag and dimensions, `padding` bytes, then the
// rows of (U, Y0, V, Y1) groups.
QByteArray frame(quint32 width, quint32 height, const QByteArray& pixels, int padding = 0) {
    // The filler is not zero, so padding taken for pixels would change the picture. No field gives
    // the padding's length; counting back from the end of the frame finds the pixels with or
    // without it.
    QByteArray bytes(12 + padding, '\x07');
    bytes.replace(0, 4, "YUV2");
    putLittleEndian32(bytes, 4, width);
    putLittleEndian32(bytes, 8, height);
    return bytes + pixels;
}

// Two neighbouring pixels share one U and one V and have a Y each, which makes two bytes per
// pixel. U and V are signed, Y is not.
QByteArray group(qint8 u, quint8 y0, qint8 v, quint8 y1) {
    const char bytes[] = {char(u), char(y0), char(v), char(y1)};
    return QByteArray(bytes, 4);
}

// Every group of the frame alike.
QByteArray uniform(int width, int height, qint8 u, quint8 y0, qint8 v, quint8 y1) {
    QByteArray pixels;
    // One group covers two pixels, so a 2 by 2 frame gets 2 groups, or 8 bytes.
    for (int i = 0; i < width * height / 2; ++i)
        pixels += group(u, y0, v, y1);
    return pixels;
}

// The bytes start like a JPEG but do not decode as one. They can be expected back unchanged
// because the converter passes them on without opening them.
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0 jpeg bytes", 15);

} // namespace

class TestYCbCr2rgb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colours_data();
    void colours();
    void everyInputMatchesTheFormula();
    void rowsComeBottomUp();
    void eachFrameAtItsOwnSize_data();
    void eachFrameAtItsOwnSize();
    void jpegPassesUntilYCbCrArrives();
    void unconvertibleFramesKeepThePreviousPicture_data();
    void unconvertibleFramesKeepThePreviousPicture();
    void oversizedDimensionsGiveNothing_data();
    void oversizedDimensionsGiveNothing();
    void tooShortForDimensions();
    void bitmapDecodes();
};

void TestYCbCr2rgb::colours_data() {
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("r");

    // Y 16 is the zero point: 1164 * (16 - 16) is 0. Anything below it turns negative and is
    // clamped, as in the next row, where Y 0 gives -18.
    QTest::newRow("black") << 0 << 16 << 0 << 0 << 0 << 0;
    QTest::newRow("below black clamps") << 0 << 0 << 0 << 0 << 0 << 0;
    // 1164 * (235 - 16) is 254916 thousandths. The fraction is cut off, not rounded, so white
    // comes out as 254.
    QTest::newRow("white truncates") << 0 << 235 << 0 << 254 << 254 << 254;
    QTest::newRow("above white clamps") << 0 << 255 << 0 << 255 << 255 << 255;
    // R 333.06 -> 255, G 77.29 -> 77, B -127.8 -> 0.
    QTest::newRow("signed chroma") << -128 << 128 << 127 << 0 << 77 << 255;
    // R is exactly 3: a floating-point sum lands just below it.
    QTest::newRow("exact integer stays") << 0 << 46 << -20 << 34 << 51 << 3;
}

void TestYCbCr2rgb::colours() {
    QFETCH(int, u);
    QFETCH(int, y);
    QFETCH(int, v);
    QFETCH(int, b);
    QFETCH(int, g);
    QFETCH(int, r);

    YCbCr2rgb converter;
    const auto out = converter.liveViewWithVideoImage(
        frame(2, 2, uniform(2, 2, qint8(u), quint8(y), qint8(v), quint8(y))));
    QVERIFY(out);
    // Two rows of 6 bytes, each padded to 8.
    QCOMPARE(out->size(), 54 + 16);
    for (int pixel = 0; pixel < 4; ++pixel) {
        // Pixel 3 is the second of the second row: 54 + 8 + 3 = 65. The 8 is the padded row
        // length, and each pixel takes three bytes.
        const int at = 54 + 8 * (pixel / 2) + 3 * (pixel % 2);
        QCOMPARE(quint8(out->at(at)), quint8(b));
        QCOMPARE(quint8(out->at(at + 1)), quint8(g));
        QCOMPARE(quint8(out->at(at + 2)), quint8(r));
    }
}

void TestYCbCr2rgb::everyInputMatchesTheFormula() {
    // Every (U, V, Y) combination, in rows wide enough for the vector path
    // and with an odd group count for its tail, against the formula in
    // exact integer thousandths.
    const auto expected = [](int thousandths) {
        // Integer division cuts towards zero, so 254916 gives 254 and -18624 gives -18, which the
        // clamp then raises to 0.
        return quint8(std::clamp(thousandths / 1000, 0, 255));
    };
    // 259 is odd, and it is above 256, so each row holds all values of Y0 and of Y1. The groups
    // past 255 wrap round to 0, 1 and 2.
    constexpr int kGroups = 259; // Y0 runs 0..255 (and a few more), Y1 the other way
    constexpr int kWidth = 2 * kGroups;
    std::vector<quint8> in(size_t(kWidth) * 2 * 256);
    std::vector<quint8> out(size_t(kWidth) * 3 * 256);
    // Each pass fixes one U and gives each of the 256 rows its own V, so 256 calls cover all
    // pairs.
    for (int u = -128; u < 128; ++u) {
        for (int row = 0; row < 256; ++row) {
            const int v = row - 128;
            quint8* group = &in[size_t(row) * kWidth * 2];
            for (int g = 0; g < kGroups; ++g, group += 4) {
                group[0] = quint8(qint8(u));
                group[1] = quint8(g % 256);
                group[2] = quint8(qint8(v));
                group[3] = quint8(255 - g % 256);
            }
        }
        YCbCr2rgb::convert(in.data(), kWidth, 256, out.data());
        for (int row = 0; row < 256; ++row) {
            // Bottom-up: output row `row` is input row 255 - row.
            const int vOut = 255 - row - 128;
            const quint8* o = &out[size_t(row) * kWidth * 3];
            for (int x = 0; x < kWidth; ++x, o += 3) {
                const int g = x / 2;
                // Even x takes Y0 and odd x takes Y1 of its group: x = 1 lies in group 0 and has Y
                // 255.
                const int y = x % 2 ? 255 - g % 256 : g % 256;
                const int luma = 1164 * (y - 16);
                const quint8 b = expected(luma + 2017 * u);
                const quint8 gr = expected(luma - 813 * vOut - 392 * u);
                const quint8 r = expected(luma + 1596 * vOut);
                // The plain comparison comes first so that the message is built on a mismatch
                // alone. About 34 million pixels pass through here.
                if (o[0] != b || o[1] != gr || o[2] != r)
                    QFAIL(qPrintable(QStringLiteral("U %1 V %2 Y %3: %4 %5 %6, expected %7 %8 %9")
                                         .arg(u)
                                         .arg(vOut)
                                         .arg(y)
                                         .arg(o[0])
                                         .arg(o[1])
                                         .arg(o[2])
                                         .arg(b)
                                         .arg(gr)
                                         .arg(r)));
            }
        }
    }
}

void TestYCbCr2rgb::rowsComeBottomUp() {
    // Top row black, bottom row white; the two pixels of a group differ.
    const QByteArray pixels = uniform(2, 1, 0, 16, 0, 16) + group(0, 235, 0, 16);
    YCbCr2rgb converter;
    const auto out = converter.liveViewWithVideoImage(frame(2, 2, pixels));
    QVERIFY(out);
    const QByteArray body = out->mid(54);
    // The white row was the second one in and is the first one out. Its left pixel is the white
    // one, which ties Y0 to the left side of the group.
    QCOMPARE(body.left(6), QByteArray("\xFE\xFE\xFE\0\0\0", 6));
    QCOMPARE(body.mid(6), QByteArray(2 + 8, '\0')); // padding, then the black row
}

void TestYCbCr2rgb::eachFrameAtItsOwnSize_data() {
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("second");
    QTest::addColumn<int>("padding"); // bytes between the fields and the second's pixels

    QTest::newRow("smaller") << QSize(640, 424) << QSize(320, 240) << 0;
    QTest::newRow("larger") << QSize(320, 240) << QSize(640, 424) << 0;
    // Both sizes have 16 pixels but different row lengths: 8 by 2 needs two rows of 24 bytes, 2 by
    // 8 needs eight rows of 8. Comparing pixel counts would not notice the change.
    QTest::newRow("turned") << QSize(8, 2) << QSize(2, 8) << 0;
    QTest::newRow("same size, padded") << QSize(4, 2) << QSize(4, 2) << 100;
}

void TestYCbCr2rgb::eachFrameAtItsOwnSize() {
    QFETCH(QSize, first);
    QFETCH(QSize, second);
    QFETCH(int, padding);

    // The checks in here return from the lambda and not from the test, which is why the test asks
    // for a failure itself before it goes on.
    const auto check = [](const std::optional<QByteArray>& out, QSize size, quint8 value) {
        QVERIFY(out);
        // Rows padded to four bytes (two for a width of 2).
        const int row = size.width() * 3;
        // Rounds up to a multiple of four: 6 becomes 9 / 4 * 4 = 8, while 1920 stays 1920.
        const int stride = (row + 3) / 4 * 4;
        const quint32 pixelBytes = quint32(stride * size.height());
        QCOMPARE(out->left(2), QByteArray("BM"));
        QCOMPARE(out->size(), qsizetype(54 + pixelBytes));
        QCOMPARE(littleEndian32(*out, 2), 54 + pixelBytes);
        QCOMPARE(littleEndian32(*out, 10), 54u);
        QCOMPARE(littleEndian32(*out, 18), quint32(size.width()));
        QCOMPARE(littleEndian32(*out, 22), quint32(size.height()));
        // This field does not follow the frame: a picture of 640 by 424 has 814080 pixel bytes and
        // still carries this number.
        QCOMPARE(littleEndian32(*out, 34), 1036800u); // as the template has it
        const QByteArray padded = QByteArray(row, char(value)) + QByteArray(stride - row, '\0');
        QCOMPARE(out->mid(54), padded.repeated(size.height()));
        const QImage image = QImage::fromData(*out, "BMP");
        QCOMPARE(image.size(), size);
        QCOMPARE(image.pixel(size.width() - 1, size.height() - 1), qRgb(value, value, value));
    };
    YCbCr2rgb converter;
    // Y 100 makes 97 in every channel, Y 235 makes 254.
    check(
        converter.liveViewWithVideoImage(frame(
            first.width(), first.height(), uniform(first.width(), first.height(), 0, 100, 0, 100))),
        first, 97);
    if (QTest::currentTestFailed())
        return;
    check(converter.liveViewWithVideoImage(
              frame(second.width(), second.height(),
                    uniform(second.width(), second.height(), 0, 235, 0, 235), padding)),
          second, 254);
}

void TestYCbCr2rgb::jpegPassesUntilYCbCrArrives() {
    YCbCr2rgb converter;
    QCOMPARE(converter.liveViewWithVideoImage(kJpeg), std::optional<QByteArray>(kJpeg));
    QVERIFY(converter.liveViewWithVideoImage(frame(2, 2, uniform(2, 2, 0, 16, 0, 16))));
    // A JPEG after a converted frame gets nothing. This differs from a bad YCbCr frame, which is
    // answered with the previous picture.
    QCOMPARE(converter.liveViewWithVideoImage(kJpeg), std::nullopt);
}

void TestYCbCr2rgb::unconvertibleFramesKeepThePreviousPicture_data() {
    QTest::addColumn<QByteArray>("bad");

    // The 32 pixel bytes are more than the 12 that 3 by 2 would need, so the odd width is the
    // reason for the refusal. The next two rows work the same way.
    QTest::newRow("odd width") << frame(3, 2, uniform(4, 4, 0, 16, 0, 16));
    QTest::newRow("odd height") << frame(2, 3, uniform(4, 4, 0, 16, 0, 16));
    QTest::newRow("zero width") << frame(0, 2, uniform(4, 4, 0, 16, 0, 16));
    // 4 by 2 needs 16 pixel bytes. The next row has 12, which with the 12 bytes in front makes 24
    // in all, so comparing the whole frame's length with 16 would wrongly accept it.
    QTest::newRow("no pixels") << frame(4, 2, QByteArray());
    // At least 2 * w * h bytes in all, but only with the fields counted.
    QTest::newRow("pixels short by one group") << frame(4, 2, uniform(4, 2, 0, 16, 0, 16).mid(4));
    // Nine bytes hold the tag, the width and just the first byte of the height.
    QTest::newRow("fields cut short") << QByteArray("YUV2\x04\0\0\0\x02", 9);
    QTest::newRow("beyond the buffer") << frame(1922, 1080, QByteArray(64, '\x10'));
}

void TestYCbCr2rgb::unconvertibleFramesKeepThePreviousPicture() {
    QFETCH(QByteArray, bad);

    YCbCr2rgb converter;
    // Before any picture: nothing.
    QCOMPARE(converter.liveViewWithVideoImage(bad), std::nullopt);
    const auto good = converter.liveViewWithVideoImage(frame(2, 4, uniform(2, 4, 0, 235, 0, 235)));
    QVERIFY(good);
    // The whole previous bitmap comes back, header included, even where the bad frame names
    // another size.
    QCOMPARE(converter.liveViewWithVideoImage(bad), good);
}

void TestYCbCr2rgb::oversizedDimensionsGiveNothing_data() {
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");

    QTest::newRow("beyond the buffer") << 2000u << 1200u;
    // Within the buffer, but longer than any live-view frame.
    QTest::newRow("wide beyond a live-view frame") << 2002u << 2u;
    QTest::newRow("tall beyond a live-view frame") << 2u << 2002u;
    QTest::newRow("largest 16-bit values") << 65535u << 65535u;
    // Only the low 16 bits count: 0x10002 reads as 2.
    QTest::newRow("high bits ignored, still beyond") << 0x1FFFEu << 0x1FFFEu;
}

void TestYCbCr2rgb::oversizedDimensionsGiveNothing() {
    QFETCH(quint32, width);
    QFETCH(quint32, height);

    // All its pixels where they fit in memory, so only the size can refuse it.
    const quint64 pixelBytes = quint64(width & 0xFFFF) * (height & 0xFFFF) * 2;
    YCbCr2rgb converter;
    QCOMPARE(converter.liveViewWithVideoImage(
                 frame(width, height,
                       QByteArray(pixelBytes <= 16'000'000 ? qsizetype(pixelBytes) : 64, '\x10'))),
             std::nullopt);
    // A later frame that fits is converted at its own size.
    const auto later = converter.liveViewWithVideoImage(frame(2, 2, uniform(2, 2, 0, 16, 0, 16)));
    QVERIFY(later);
    QCOMPARE(later->size(), 54 + 16);
}

void TestYCbCr2rgb::tooShortForDimensions() {
    YCbCr2rgb converter;
    // Too short to carry its dimensions: nothing, and no header is fixed.
    QCOMPARE(converter.liveViewWithVideoImage(QByteArray("YUV2\x02", 5)), std::nullopt);
    QCOMPARE(converter.liveViewWithVideoImage(QByteArray()), std::nullopt);
    // The JPEG serves as the probe: it would be refused if one of the two short inputs had counted
    // as a YCbCr frame.
    QCOMPARE(converter.liveViewWithVideoImage(kJpeg), std::optional<QByteArray>(kJpeg));

    // Fewer pixel bytes than the dimensions need: the header and the
    // previous pixels.
    const auto good = converter.liveViewWithVideoImage(frame(4, 2, uniform(4, 2, 0, 235, 0, 235)));
    QVERIFY(good);
    const auto shortFrame = converter.liveViewWithVideoImage(frame(4, 2, QByteArray()));
    QCOMPARE(shortFrame, good);
    // A single byte now yields the previous picture, whereas the short inputs above gave nothing.
    // The conversion in between makes the difference.
    QCOMPARE(converter.liveViewWithVideoImage(QByteArray("x", 1)), good);
}

void TestYCbCr2rgb::bitmapDecodes() {
    YCbCr2rgb converter;
    QByteArray pixels = uniform(4, 1, 0, 235, 0, 235) + uniform(4, 1, 0, 16, 0, 16);
    const auto out = converter.liveViewWithVideoImage(frame(4, 2, pixels));
    QVERIFY(out);
    // Qt's own reader checks the header as a whole and turns the bottom-up rows round again, so
    // the coordinates below count from the top.
    const QImage image = QImage::fromData(*out, "BMP");
    QCOMPARE(image.size(), QSize(4, 2));
    // The frame's top row is the picture's top row.
    QCOMPARE(image.pixel(0, 0), qRgb(254, 254, 254));
    QCOMPARE(image.pixel(3, 1), qRgb(0, 0, 0));
}

// QImage works without a GUI application, so the core application is enough here.
QTEST_GUILESS_MAIN(TestYCbCr2rgb)
#include "tst_ycbcr2rgb.moc"
