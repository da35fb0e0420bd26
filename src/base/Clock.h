#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <functional>

// Time as the timers below the screens see it: the current instant and
// single-shot waits. Nothing sleeps; every pause (a program's interval, the
// mode poll's tick, a shutter's settle time) is a wait on this clock, so
// tests can run an hour of it in milliseconds with ManualClock.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds on a monotonic scale.
    virtual qint64 nowMs() const = 0;
    // Calls `work` on `context`'s thread after `ms`; dropped once `context`
    // is gone. Call on `context`'s thread. A caller cancels a wait with a run
    // token, not here.
    virtual void after(qint64 ms, QObject* context, std::function<void()> work) = 0;

    // The real clock (QTimer and a monotonic timer), shared by every user.
    static Clock& system();
};

// A clock that moves only when advanced; waits fire in order of their due
// time. For tests and benchmarks. Waits may be asked for from any thread.
class ManualClock : public Clock {
public:
    qint64 nowMs() const override;
    void after(qint64 ms, QObject* context, std::function<void()> work) override;

    // Moves time on by `ms`, firing every wait that falls due on the way
    // (including waits those add, when they fall inside the step). A wait
    // runs on its context's thread: at once when that is this thread, else
    // through a blocking hop, so every due wait has run when this returns.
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
    mutable QMutex m_mutex;
    qint64 m_now = 0;
    quint64 m_order = 0;
    QList<Wait> m_waits;
};
