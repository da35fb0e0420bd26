/*
 * Counts down once per timer step: start(3) emits ticked() with 3, 2, 1 and 0, then finished().
 */
#include "core/Countdown.h"

Countdown::Countdown(QObject* parent)
    : QObject(parent) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &Countdown::step);
}

void Countdown::start(int seconds) {
    m_total = qMax(0, seconds);
    m_remaining = m_total;
    Q_EMIT ticked(m_remaining);
    if (m_remaining == 0) {
        Q_EMIT finished();
        return;
    }
    m_timer.start();
}

// Emits nothing, and remaining() keeps the count reached.
void Countdown::stop() {
    m_timer.stop();
}

void Countdown::step() {
    if (m_remaining > 0)
        --m_remaining;
    Q_EMIT ticked(m_remaining);
    if (m_remaining == 0) {
        m_timer.stop();
        Q_EMIT finished();
    }
}
