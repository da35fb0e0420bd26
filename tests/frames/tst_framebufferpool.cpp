#include "frames/FrameBufferPool.h"

#include <QTest>

// The pool hands back a buffer once nobody else holds it, never one still
// in use, and keeps at most its slots, none larger than a live-view frame.
class TestFrameBufferPool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reusesOnlyReleasedBuffers();
    void keepsNothingLargerThanAFrame_data();
    void keepsNothingLargerThanAFrame();
    void keptMemoryStaysBounded();
};

void TestFrameBufferPool::reusesOnlyReleasedBuffers() {
    FrameBufferPool pool;
    const QSize size(1056, 704);
    QImage first = pool.take(size, QImage::Format_RGB32);
    QVERIFY(!first.isNull());
    QVERIFY(first.isDetached());
    const uchar* bits = first.constBits();
    pool.keep(first);
    pool.keep(first); // kept once
    QCOMPARE(pool.keptCount(), 1);

    // Still held: a new buffer.
    QImage second = pool.take(size, QImage::Format_RGB32);
    QVERIFY(second.constBits() != bits);
    pool.keep(second);
    // Another format or size never matches.
    first = QImage();
    QVERIFY(pool.take(size, QImage::Format_ARGB32).constBits() != bits);
    QVERIFY(pool.take(size.transposed(), QImage::Format_RGB32).constBits() != bits);

    QImage again = pool.take(size, QImage::Format_RGB32);
    QCOMPARE(again.constBits(), bits);
    QVERIFY(again.isDetached());

    pool.clear();
    QCOMPARE(pool.keptCount(), 0);
    QCOMPARE(pool.keptBytes(), 0);
}

void TestFrameBufferPool::keepsNothingLargerThanAFrame_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("kept");

    QTest::newRow("at the bound") << QSize(2000, 2000) << QImage::Format_RGB32 << true;
    QTest::newRow("one row more") << QSize(2000, 2001) << QImage::Format_RGB32 << false;
    QTest::newRow("wider than a frame, fewer bytes")
        << QSize(4000, 1000) << QImage::Format_RGB32 << true;
    QTest::newRow("64-bit at the bound") << QSize(2000, 2000) << QImage::Format_RGBA64 << false;
}

// An oversize image goes as soon as its last user lets go of it.
void TestFrameBufferPool::keepsNothingLargerThanAFrame() {
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(bool, kept);

    FrameBufferPool pool;
    pool.keep(pool.take(size, format));
    QCOMPARE(pool.keptCount(), kept ? 1 : 0);
    QVERIFY(pool.keptBytes() <= FrameBufferPool::kMaxImageBytes);
}

// Frames of ever new sizes, each held while the next arrives: the pool
// replaces its oldest buffer instead of growing.
void TestFrameBufferPool::keptMemoryStaysBounded() {
    FrameBufferPool pool;
    QImage held;
    for (int i = 0; i < 30; ++i) {
        QImage image = pool.take(QSize(2000 - i, 1990 + i % 7), QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        pool.keep(image);
        held = image;
        QVERIFY(pool.keptCount() <= FrameBufferPool::kSlots);
        QVERIFY(pool.keptBytes() <= FrameBufferPool::kMaxKeptBytes);
    }
    QCOMPARE(pool.keptCount(), FrameBufferPool::kSlots);
}

QTEST_GUILESS_MAIN(TestFrameBufferPool)
#include "tst_framebufferpool.moc"
