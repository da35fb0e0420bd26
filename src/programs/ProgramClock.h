#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

// Time as a shooting program sees it: the current instant and single-shot
// waits. Programs never sleep; every pause is a wait on this clock, so tests
// can run an hour-long series in milliseconds with ManualProgramClock.
class ProgramClock {
public:
    virtual ~ProgramClock() = default;

    // Milliseconds on a monotonic scale.
    virtual qint64 nowMs() const = 0;
    // Calls `work` on `context`'s thread after `ms`; dropped once `context`
    // is gone. A program cancels a wait with a run token, not here.
    virtual void after(qint64 ms, QObject* context, std::function<void()> work) = 0;

    // The real clock (QTimer and a monotonic timer), shared by every program.
    static ProgramClock& system();
};

// A clock that moves only when advanced; waits fire in order of their due
// time, each on the thread that advances. For tests and benchmarks.
class ManualProgramClock : public ProgramClock {
public:
    qint64 nowMs() const override { return m_now; }
    void after(qint64 ms, QObject* context, std::function<void()> work) override;

    // Moves time on by `ms`, firing every wait that falls due on the way
    // (including waits those add, when they fall inside the step).
    void advance(qint64 ms);
    // Waits not yet fired (whose context still exists).
    int pendingWaits() const;
    // The due time of the next wait, or -1 when none is pending.
    qint64 nextDueMs() const;

private:
    struct Wait {
        qint64 dueMs;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    qint64 m_now = 0;
    quint64 m_order = 0;
    QList<Wait> m_waits;
};
