/*
 * Provides the real clock, built on Qt timers, and a manual one that keeps its waits in a list.
 * Advancing the manual clock repeatedly takes the earliest due wait, moves time to it and runs it
 * on its context's thread. A mutex guards the list and the time, and is released while a wait
 * runs.
 */
#include "base/Clock.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {
class SystemClock : public Clock {
public:
    SystemClock() { m_elapsed.start(); }
    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    void after(qint64 ms, QObject* context, std::function<void()> work) override {
        QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(ms, 0)), Qt::PreciseTimer,
                           context, std::move(work));
    }

private:
    QElapsedTimer m_elapsed;
};
} // namespace

Clock& Clock::system() {
    // Built on the first call, so its milliseconds count from then.
    static SystemClock clock;
    return clock;
}

qint64 ManualClock::nowMs() const {
    QMutexLocker lock(&m_mutex);
    return m_now;
}

void ManualClock::after(qint64 ms, QObject* context, std::function<void()> work) {
    QMutexLocker lock(&m_mutex);
    m_waits.append({m_now + std::max<qint64>(ms, 0), m_order++, context, std::move(work)});
}

void ManualClock::advance(qint64 ms) {
    QMutexLocker lock(&m_mutex);
    const qint64 target = m_now + std::max<qint64>(ms, 0);
    for (;;) {
        auto next =
            std::min_element(m_waits.begin(), m_waits.end(), [](const Wait& a, const Wait& b) {
                // Waits due at the same instant fire in the order they were asked for.
                return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
            });
        if (next == m_waits.end() || next->dueMs > target)
            break;
        // Taken out of the list before unlocking, since the running work may change the list. With
        // advance(100), a wait due at 30 that asks for another 30 each time fires at 30, 60 and
        // 90.
        Wait wait = std::move(*next);
        m_waits.erase(next);
        m_now = std::max(m_now, wait.dueMs);
        // Unlocked while the wait runs: it may ask for the next one.
        lock.unlock();
        if (QObject* context = wait.context.data()) {
            // A blocking hop to the current thread would deadlock, hence the direct call.
            if (context->thread() == QThread::currentThread())
                wait.work();
            else
                QMetaObject::invokeMethod(context, wait.work, Qt::BlockingQueuedConnection);
        }
        lock.relock();
    }
    m_now = target;
}

int ManualClock::pendingWaits() const {
    QMutexLocker lock(&m_mutex);
    return int(std::count_if(m_waits.begin(), m_waits.end(),
                             [](const Wait& w) { return !w.context.isNull(); }));
}

qint64 ManualClock::nextDueMs() const {
    QMutexLocker lock(&m_mutex);
    // Due times are never negative, so -1 can mean none found yet.
    qint64 due = -1;
    for (const Wait& w : m_waits)
        if (w.context && (due < 0 || w.dueMs < due))
            due = w.dueMs;
    return due;
}
