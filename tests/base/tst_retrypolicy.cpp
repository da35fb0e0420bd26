#include "base/RetryPolicy.h"

#include <QObject>
#include <QTest>

Q_DECLARE_METATYPE(RetryPolicy)

// The waits and the last try of the policies the link's users hold: a fixed
// number of tries a constant pause apart, and unbounded tries that back off.
class TestRetryPolicy : public QObject {
    Q_OBJECT
private slots:
    void waitsAndGivesUp_data() {
        QTest::addColumn<RetryPolicy>("policy");
        // Failures so far, and the wait before the next try (-1: no next try).
        QTest::addColumn<QList<int>>("failures");
        QTest::addColumn<QList<qint64>>("waits");

        const auto fixed = RetryPolicy::fixed(3, 1000);
        QTest::newRow("fixed: the third failure is the last")
            << fixed << QList<int>{1, 2, 3, 10} << QList<qint64>{1000, 1000, -1, -1};
        QTest::newRow("fixed without pause")
            << RetryPolicy::fixed(3, 0) << QList<int>{1, 2, 3} << QList<qint64>{0, 0, -1};
        QTest::newRow("a single try")
            << RetryPolicy::fixed(1, 500) << QList<int>{1} << QList<qint64>{-1};
        // Frames: none after one failure, then 50 ms doubling up to 1 s.
        QTest::newRow("back-off from the second failure")
            << RetryPolicy::backingOff(1, 0, 50, 1000) << QList<int>{1, 2, 3, 6, 7, 1000}
            << QList<qint64>{0, 50, 100, 800, 1000, 1000};
        // Polls: the usual rhythm for two failures, then 2 s doubling to 8 s.
        QTest::newRow("steady rhythm, then back-off")
            << RetryPolicy::backingOff(2, 1000, 2000, 8000) << QList<int>{0, 2, 3, 4, 5, 50}
            << QList<qint64>{1000, 1000, 2000, 4000, 8000, 8000};
        QTest::newRow("shortened for a test") << RetryPolicy::fixed(6, 5000).withDelay(10)
                                              << QList<int>{1, 5, 6} << QList<qint64>{10, 10, -1};
    }
    void waitsAndGivesUp() {
        QFETCH(RetryPolicy, policy);
        QFETCH(QList<int>, failures);
        QFETCH(QList<qint64>, waits);
        for (qsizetype i = 0; i < failures.size(); ++i) {
            const int failed = failures.at(i);
            const bool again = policy.triesAgainAfter(failed);
            QCOMPARE(again ? policy.delayAfter(failed) : -1, waits.at(i));
        }
    }

    // A wait that keeps doubling must never overflow past its cap.
    void backOffStaysCappedForLongFailureRuns() {
        const auto policy = RetryPolicy::backingOff(0, 0, 1, 60000);
        QCOMPARE(policy.delayAfter(INT_MAX), 60000);
        QVERIFY(policy.triesAgainAfter(INT_MAX - 1));
    }
};

QTEST_GUILESS_MAIN(TestRetryPolicy)
#include "tst_retrypolicy.moc"
