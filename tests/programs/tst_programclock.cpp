#include "programs/ProgramClock.h"

#include <QObject>
#include <QTest>
#include <memory>

// The hand-moved clock every program test relies on: waits fire in due
// order within a step, chained waits inside the step fire too, and a wait
// whose context is gone never fires.
class TestProgramClock : public QObject {
    Q_OBJECT
private slots:
    void firesInDueOrderWithinTheStep() {
        ManualProgramClock clock;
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
        ManualProgramClock clock;
        auto context = std::make_unique<QObject>();
        bool fired = false;
        clock.after(100, context.get(), [&] { fired = true; });
        QCOMPARE(clock.pendingWaits(), 1);
        context.reset();
        QCOMPARE(clock.pendingWaits(), 0);
        clock.advance(1000);
        QVERIFY(!fired);
    }

    void systemClockWaitsOnTheEventLoop() {
        QObject context;
        bool fired = false;
        ProgramClock::system().after(20, &context, [&] { fired = true; });
        QVERIFY(!fired);
        QTRY_VERIFY(fired);
    }
};

QTEST_GUILESS_MAIN(TestProgramClock)
#include "tst_programclock.moc"
