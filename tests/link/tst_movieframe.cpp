// The movie frame command's picture from a Canon reply body: each YCbCr
// frame at its own size, however the size changes during a recording; a
// frame that cannot be converted shows the last picture, and before any
// picture it is the command's -999 error.
#include "link/commands/GetVideoImageSocketClient.h"

#include <QTest>

namespace {

// A YCbCr frame of mid grey, or one with half its pixels cut off.
QByteArray frame(QSize size, bool cut = false) {
    QByteArray bytes(12, '\0');
    bytes.replace(0, 4, "YUV2");
    bytes[4] = char(size.width() & 0xFF);
    bytes[5] = char(size.width() >> 8);
    bytes[8] = char(size.height() & 0xFF);
    bytes[9] = char(size.height() >> 8);
    // Groups of U 0, Y 128, V 0, Y 128: grey 130 in every channel.
    const qsizetype groups = qsizetype(size.width()) * size.height() / 2;
    return bytes + QByteArray::fromRawData("\0\x80\0\x80", 4).repeated(cut ? groups / 2 : groups);
}

} // namespace

class TestMovieFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void canonFramesOfChangingSize_data();
    void canonFramesOfChangingSize();
};

void TestMovieFrame::canonFramesOfChangingSize_data() {
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<bool>>("cut");
    QTest::addColumn<QList<QSize>>("shown"); // an empty size: error -999

    // Rows run in order against the one converter of the process.
    QTest::newRow("cut before any picture")
        << QList<QSize>{{640, 424}} << QList<bool>{true} << QList<QSize>{{}};
    QTest::newRow("shrinks and grows")
        << QList<QSize>{{640, 424}, {320, 240}, {1056, 704}} << QList<bool>{false, false, false}
        << QList<QSize>{{640, 424}, {320, 240}, {1056, 704}};
    QTest::newRow("a cut frame shows the last picture")
        << QList<QSize>{{320, 240}, {640, 424}, {640, 424}} << QList<bool>{false, true, false}
        << QList<QSize>{{320, 240}, {320, 240}, {640, 424}};
    QTest::newRow("odd and oversized sizes show the last picture")
        << QList<QSize>{{4, 2}, {5, 2}, {4000, 3000}, {2, 4}}
        << QList<bool>{false, false, false, false} << QList<QSize>{{4, 2}, {4, 2}, {4, 2}, {2, 4}};
}

void TestMovieFrame::canonFramesOfChangingSize() {
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<bool>, cut);
    QFETCH(QList<QSize>, shown);

    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const auto [picture, error] = GetVideoImageSocketClient::image(
            frame(sizes[i], cut[i]), GetVideoImageSocketClient::Brand::Canon);
        if (shown[i].isEmpty()) {
            QVERIFY(!picture);
            QVERIFY(error);
            QCOMPARE(error->code, -999);
            continue;
        }
        QVERIFY2(picture, qPrintable(QStringLiteral("frame %1").arg(i)));
        QVERIFY(!error);
        QCOMPARE(picture->size(), shown[i]);
        // Mid grey throughout: the pixels are the frame's, not a stale buffer's.
        QCOMPARE(picture->pixel(picture->width() - 1, 0), picture->pixel(0, picture->height() - 1));
        QCOMPARE(qRed(picture->pixel(0, 0)), 130);
    }
}

QTEST_GUILESS_MAIN(TestMovieFrame)
#include "tst_movieframe.moc"
