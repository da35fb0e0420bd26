#include "CraftedFrame.h"
#include "frames/FrameBufferPool.h"
#include "frames/FrameImageDecoder.h"
#include "frames/LiveViewFrame.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Frames whose header declares more pixels than a live-view frame has are
// refused from the header, before a buffer is taken for them; the rest
// decode, and what the decoding pools keep stays bounded.
class TestFrameDecoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void declaredSizes_data();
    void declaredSizes();
    void liveViewFrameSaysWhy();
    void liveViewBuffersStayBounded();
};

void TestFrameDecoder::declaredSizes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("decoded");   // invalid: no image
    QTest::addColumn<QString>("refusal"); // empty: not refused

    const auto jpeg = [](int w, int h) { return CraftedFrame::jpegDeclaring(QSize(w, h)); };
    const auto png = [](int w, int h) { return CraftedFrame::pngDeclaring(QSize(w, h)); };
    QTest::newRow("JPEG 8192 x 8192") << jpeg(8192, 8192) << QSize() << u"8192 × 8192"_s;
    QTest::newRow("JPEG 2001 x 10") << jpeg(2001, 10) << QSize() << u"2001 × 10"_s;
    QTest::newRow("JPEG 10 x 2001") << jpeg(10, 2001) << QSize() << u"10 × 2001"_s;
    // Short of data, but at a size a camera sends: decoded as far as it goes.
    QTest::newRow("JPEG 2000 x 2000") << jpeg(2000, 2000) << QSize(2000, 2000) << QString();
    QTest::newRow("JPEG 1999 x 1999") << jpeg(1999, 1999) << QSize(1999, 1999) << QString();
    QTest::newRow("JPEG 16 x 16") << jpeg(16, 16) << QSize(16, 16) << QString();
    QTest::newRow("JPEG 0 x 0") << jpeg(0, 0) << QSize() << QString();
    QTest::newRow("JPEG cut before its size")
        << CraftedFrame::jpegCutBeforeItsSize() << QSize() << QString();
    // Through Qt's readers, which take the size from the header too.
    QTest::newRow("PNG 8192 x 8192") << png(8192, 8192) << QSize() << u"8192 × 8192"_s;
    QTest::newRow("PNG 1 x 2001") << png(1, 2001) << QSize() << u"1 × 2001"_s;
    QTest::newRow("PNG 16 x 16") << png(16, 16) << QSize(16, 16) << QString();
}

void TestFrameDecoder::declaredSizes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, decoded);
    QFETCH(QString, refusal);

    FrameBufferPool pool;
    const FrameImageDecoder::Result result = FrameImageDecoder::decode(bytes, &pool);
    QCOMPARE(result.image.isNull(), !decoded.isValid());
    if (decoded.isValid())
        QCOMPARE(result.image.size(), decoded);
    if (refusal.isEmpty()) {
        QCOMPARE(result.error, QString());
    } else {
        QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
        // Refused from the header: no buffer was taken for its pixels.
        QCOMPARE(pool.keptCount(), 0);
        // The same without a pool.
        QCOMPARE(FrameImageDecoder::decode(bytes).error, result.error);
    }

    // Whatever came before, the next good JPEG takes the fast path, which
    // decodes into a pool buffer (Qt's reader would not).
    FrameBufferPool next;
    const FrameImageDecoder::Result good =
        FrameImageDecoder::decode(CraftedFrame::jpegDeclaring(QSize(64, 48)), &next);
    QCOMPARE(good.image.size(), QSize(64, 48));
    QCOMPARE(next.keptCount(), 1);
}

// A refused live-view frame is broken like any undecodable one, with the
// reason given, and keeps its focus data.
void TestFrameDecoder::liveViewFrameSaysWhy() {
    const QByteArray header = CraftedFrame::focusHeader();
    const LiveViewFrame refused = LiveViewFrame::decode(
        header + CraftedFrame::jpegDeclaring(QSize(8192, 8192)), QSizeF(800, 600), false, 0);
    QCOMPARE(refused.status, LiveViewFrame::Status::Broken);
    QVERIFY(refused.image.isNull());
    QVERIFY2(refused.error.contains(u"8192 × 8192"_s), qPrintable(refused.error));
    QCOMPARE(refused.focus.orgViewSize, QSizeF(6000, 4000));

    const LiveViewFrame garbage = LiveViewFrame::decode(
        header + CraftedFrame::jpegCutBeforeItsSize(), QSizeF(800, 600), false, 0);
    QCOMPARE(garbage.status, LiveViewFrame::Status::Broken);
    QCOMPARE(garbage.error, QString());

    const LiveViewFrame good = LiveViewFrame::decode(
        header + CraftedFrame::jpegDeclaring(QSize(16, 16)), QSizeF(800, 600), true, 1);
    QCOMPARE(good.status, LiveViewFrame::Status::Ready);
    QCOMPARE(good.image.size(), QSize(16, 16));
    QCOMPARE(good.error, QString());
}

// Many oversize frames among frames of changing sizes and orientations, each
// held a while as a view holds it: this thread's decoding buffers stay within
// their bound and hold nothing of the refused ones; released, they are gone.
void TestFrameDecoder::liveViewBuffersStayBounded() {
    LiveViewFrame::releaseBuffers();
    const QByteArray header = CraftedFrame::focusHeader();
    const QList<QSize> sizes{{1999, 1500}, {1056, 704}, {1500, 1999}, {640, 424}, {2000, 8}};
    QList<QImage> shown;
    for (int i = 0; i < 40; ++i) {
        const QSize size = sizes[i % sizes.size()];
        const LiveViewFrame frame = LiveViewFrame::decode(
            header + CraftedFrame::jpegDeclaring(size), QSizeF(800, 600), i % 2 == 1, i % 4);
        QCOMPARE(frame.status, LiveViewFrame::Status::Ready);
        shown.append(frame.image);
        if (shown.size() > 2)
            shown.removeFirst();
        const qsizetype before = LiveViewFrame::keptBytes();
        for (int j = 0; j < 4; ++j)
            QCOMPARE(LiveViewFrame::decode(header + CraftedFrame::jpegDeclaring(QSize(8192, 8192)),
                                           QSizeF(800, 600), false, 0)
                         .status,
                     LiveViewFrame::Status::Broken);
        QCOMPARE(LiveViewFrame::keptBytes(), before);
        QVERIFY(before <= 2 * FrameBufferPool::kMaxKeptBytes);
    }
    QVERIFY(LiveViewFrame::keptBytes() > 0);
    LiveViewFrame::releaseBuffers();
    QCOMPARE(LiveViewFrame::keptBytes(), 0);
}

QTEST_GUILESS_MAIN(TestFrameDecoder)
#include "tst_framedecoder.moc"
