/*
 * Supplies two clocks behind one interface: a real one on Qt timers, and a manual one that queues
 * waits and runs them inside advance. Both treat a negative delay as zero.
 */
#include "programs/ProgramClock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace {
// Time counts from construction, which is the first call of system(), so only differences between
// instants mean anything.
class SystemProgramClock : public ProgramClock {
public:
    SystemProgramClock() { m_elapsed.start(); }
    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    void after(qint64 ms, QObject* context, std::function<void()> work) override {
        QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(ms, 0)), Qt::PreciseTimer,
                           context, std::move(work));
    }

private:
    QElapsedTimer m_elapsed;
};
} // namespace

ProgramClock& ProgramClock::system() {
    static SystemProgramClock clock;
    return clock;
}

void ManualProgramClock::after(qint64 ms, QObject* context, std::function<void()> work) {
    // The running order number breaks ties, so waits due at the same instant fire in the order
    // they were added.
    m_waits.append({m_now + std::max<qint64>(ms, 0), m_order++, context, std::move(work)});
}

void ManualProgramClock::advance(qint64 ms) {
    const qint64 target = m_now + std::max<qint64>(ms, 0);
    // The earliest wait is searched afresh each round because work may add more. With advance(100)
    // from 0, a wait due at 40 that adds one of 50 ms sees that one fire at 90, in the same call.
    for (;;) {
        auto next =
            std::min_element(m_waits.begin(), m_waits.end(), [](const Wait& a, const Wait& b) {
                return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
            });
        if (next == m_waits.end() || next->dueMs > target)
            break;
        // The wait leaves the list before its work runs: work may append to m_waits, which would
        // invalidate the iterator.
        Wait wait = std::move(*next);
        m_waits.erase(next);
        m_now = std::max(m_now, wait.dueMs);
        // A wait whose context was destroyed is discarded here without running.
        if (wait.context)
            wait.work();
    }
    m_now = target;
}

int ManualProgramClock::pendingWaits() const {
    return int(std::count_if(m_waits.begin(), m_waits.end(),
                             [](const Wait& w) { return !w.context.isNull(); }));
}

qint64 ManualProgramClock::nextDueMs() const {
    qint64 due = -1;
    for (const Wait& w : m_waits)
        if (w.context && (due < 0 || w.dueMs < due))
            due = w.dueMs;
    return due;
}
