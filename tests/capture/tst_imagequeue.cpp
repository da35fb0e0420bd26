/*
 * Checks a fixed-length memory of file names that accepts a new name and refuses one it still
 * holds. Names go in one at a time; an accepted name takes the slot of the oldest once the ring is
 * full, which makes the forgotten name acceptable again. The order of the calls therefore decides
 * the answers, and each case starts with a fresh queue.
 */
#include "capture/ImageQueue.h"

#include <QTest>

class TestImageQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ring_data();
    void ring();
    void slotsAfterWrapping();
};

void TestImageQueue::ring_data() {
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<bool>>("accepted");

    // With two slots c replaces a, so a is new again and replaces b. The ring then holds c and a,
    // and the last c is refused.
    QTest::newRow("oldest name overwritten") << qint64(2) << QStringList{"a", "b", "c", "a", "c"}
                                             << QList<bool>{true, true, true, true, false};
    // Refused names use up no slot: after two refusals c still finds the third slot free, and a is
    // still remembered.
    QTest::newRow("repeat inside the ring")
        << qint64(3) << QStringList{"a", "b", "a", "b", "c", "a"}
        << QList<bool>{true, true, false, false, true, false};
    QTest::newRow("ring of one") << qint64(1) << QStringList{"a", "a", "b", "a", "a"}
                                 << QList<bool>{true, false, true, true, false};
    QTest::newRow("names compared exactly")
        << qint64(4) << QStringList{"IMG_1.JPG", "img_1.jpg", "IMG_1.JPG "}
        << QList<bool>{true, true, true};
    QTest::newRow("ring without slots remembers nothing")
        << qint64(0) << QStringList{"a", "a"} << QList<bool>{true, true};
    QTest::newRow("negative length remembers nothing")
        << qint64(-5) << QStringList{"a", "a"} << QList<bool>{true, true};
}

void TestImageQueue::ring() {
    QFETCH(qint64, length);
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, accepted);

    ImageQueue queue(length);
    QList<bool> answers;
    for (const QString& name : names)
        answers.append(queue.addOneWithFileName(name));
    QCOMPARE(answers, accepted);
    // The length may be negative, which has to behave like a ring of no slots.
    QVERIFY(queue.queue().size() <= qMax<qint64>(length, 0));
}

void TestImageQueue::slotsAfterWrapping() {
    ImageQueue queue(3);
    for (const char* name : {"a", "b", "c", "d", "e"})
        QVERIFY(queue.addOneWithFileName(QLatin1String(name)));
    // d and e replaced the two oldest names in place.
    QCOMPARE(queue.queue(), (QStringList{"d", "e", "c"}));
    // Five names in three slots leave the index at 5 mod 3 = 2, the slot of c, which is the oldest
    // name and the next to be replaced.
    QCOMPARE(queue.currentIndex(), 2);
    QCOMPARE(queue.length(), 3);
}

QTEST_GUILESS_MAIN(TestImageQueue)
#include "tst_imagequeue.moc"
