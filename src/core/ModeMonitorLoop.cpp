/*
 * Runs one tick after another on its own thread, each asking the clock for the next, and steers
 * itself by atomics the monitor sets from outside. Progress counters go back the same way.
 */
#include "core/ModeMonitorLoop.h"

#include "base/Clock.h"

ModeMonitorLoop::ModeMonitorLoop(std::shared_ptr<ModeMonitorControl> control, int tickMs,
                                 Clock& clock, std::function<void()> poll)
    : m_control(std::move(control))
    , m_poll(std::move(poll))
    , m_tickMs(tickMs)
    , m_clock(clock) {}

void ModeMonitorLoop::run() {
    if (m_control->needBreakMonitor.load()) {
        Q_EMIT finished();
        return;
    }
    tick();
}

void ModeMonitorLoop::tick() {
    const quint64 tick = m_control->ticks.fetch_add(1) + 1;
    if (m_control->modeMonitorPause.load()) {
        m_countdown = 0;
    } else if (m_countdown <= 0 || m_control->pollAtNextTick.exchange(false)) {
        m_control->lastPollTick.store(tick);
        m_control->pollsSent.fetch_add(1);
        m_poll();
        // With the poll on tick 1, ticks 2 to 4 count 3 down to 0 and tick 5 polls again.
        m_countdown = 3;
    } else {
        m_countdown -= 1;
    }
    if (m_control->needBreakMonitor.load()) {
        Q_EMIT finished();
        return;
    }
    // One tick at a time: each asks for the next, a period after its work.
    m_clock.after(m_tickMs, this, [this] { this->tick(); });
}
