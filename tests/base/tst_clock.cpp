#include "base/Clock.h"

#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

// The hand-moved clock every timer test relies on: waits fire in due
// order within a step, chained waits inside the step fire too, and a wait
// whose context is gone never fires.
class TestClock : public QObject {
    Q_OBJECT
private slots:
    void firesInDueOrderWithinTheStep() {
        ManualClock clock;
        QObject context;
        QStringList fired;
        clock.after(3000, &context, [&] { fired << QStringLiteral("b@%1").arg(clock.nowMs()); });
        clock.after(500, &context, [&] {
            fired << QStringLiteral("a@%1").arg(clock.nowMs());
            // A pause chained from a completion, as programs do.
            clock.after(500, &context,
                        [&] { fired << QStringLiteral("a2@%1").arg(clock.nowMs()); });
        });
        clock.after(3000, &context, [&] { fired << QStringLiteral("c@%1").arg(clock.nowMs()); });
        QCOMPARE(clock.nextDueMs(), 500);

        clock.advance(999);
        QCOMPARE(fired, QStringList({u"a@500"_qs}));
        QCOMPARE(clock.nowMs(), 999);
        clock.advance(1);
        QCOMPARE(fired.last(), QStringLiteral("a2@1000"));
        clock.advance(5000);
        // Equal due times keep the order they were asked in.
        QCOMPARE(fired, QStringList({u"a@500"_qs, u"a2@1000"_qs, u"b@3000"_qs, u"c@3000"_qs}));
        QCOMPARE(clock.pendingWaits(), 0);
        QCOMPARE(clock.nextDueMs(), -1);
    }

    void dropsWaitsOfAGoneContext() {
        ManualClock clock;
        auto context = std::make_unique<QObject>();
        bool fired = false;
        clock.after(100, context.get(), [&] { fired = true; });
        QCOMPARE(clock.pendingWaits(), 1);
        context.reset();
        QCOMPARE(clock.pendingWaits(), 0);
        clock.advance(1000);
        QVERIFY(!fired);
    }

    // A timer on a thread of its own (the mode poll's) fires there, and has
    // run when the advance returns.
    void firesOnTheContextsThread() {
        ManualClock clock;
        QThread thread;
        QObject context;
        context.moveToThread(&thread);
        thread.start();
        std::atomic<QThread*> ranOn{nullptr};
        QMetaObject::invokeMethod(
            &context,
            [&] {
                clock.after(100, &context, [&] {
                    ranOn = QThread::currentThread();
                    clock.after(100, &context, [] {}); // re-armed from there
                });
            },
            Qt::BlockingQueuedConnection);
        QCOMPARE(clock.pendingWaits(), 1);
        clock.advance(99);
        QCOMPARE(ranOn.load(), nullptr);
        clock.advance(1);
        QCOMPARE(ranOn.load(), &thread);
        QCOMPARE(clock.nextDueMs(), 200);
        thread.quit();
        QVERIFY(thread.wait(5000));
    }

    void systemClockWaitsOnTheEventLoop() {
        QObject context;
        bool fired = false;
        Clock::system().after(20, &context, [&] { fired = true; });
        QVERIFY(!fired);
        QTRY_VERIFY(fired);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
