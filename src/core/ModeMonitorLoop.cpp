/*
 * Counts timer ticks and calls the poll callback on some of them, steered through atomics in the
 * shared control block, so another thread can pause, hurry or end the loop without touching its
 * members. run() does the first tick itself instead of waiting for the timer.
 */
#include "core/ModeMonitorLoop.h"

ModeMonitorLoop::ModeMonitorLoop(std::shared_ptr<ModeMonitorControl> control, int tickMs,
                                 std::function<void()> poll)
    : m_control(std::move(control))
    , m_poll(std::move(poll))
    , m_timer(this) {
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &ModeMonitorLoop::tick);
}

void ModeMonitorLoop::run() {
    if (m_control->needBreakMonitor.load()) {
        Q_EMIT finished();
        return;
    }
    m_timer.start();
    tick();
}

void ModeMonitorLoop::tick() {
    const quint64 tick = m_control->ticks.fetch_add(1) + 1;
    if (m_control->modeMonitorPause.load()) {
        // Zero makes the first tick after a pause poll at once.
        m_countdown = 0;
    } else if (m_countdown <= 0 || m_control->pollAtNextTick.exchange(false)) {
        m_control->lastPollTick.store(tick);
        m_control->pollsSent.fetch_add(1);
        m_poll();
        // The next three ticks count down to 0 and the one after polls: ticks 1, 5, 9 when
        // undisturbed.
        m_countdown = 3;
    } else {
        m_countdown -= 1;
    }
    if (m_control->needBreakMonitor.load()) {
        m_timer.stop();
        Q_EMIT finished();
    }
}
