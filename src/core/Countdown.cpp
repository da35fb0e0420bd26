/*
 * Counts down by arming one wait per step: start() takes a ticket that each wait carries, so a
 * wait left from an earlier count returns without stepping.
 */
#include "core/Countdown.h"

Countdown::Countdown(QObject* parent, Clock& clock)
    : QObject(parent)
    , m_clock(clock) {}

void Countdown::start(int seconds) {
    const RunToken::Ticket ticket = m_token.begin();
    m_total = qMax(0, seconds);
    m_remaining = m_total;
    m_running = m_remaining > 0;
    Q_EMIT ticked(m_remaining);
    if (!m_running) {
        Q_EMIT finished();
        return;
    }
    waitForStep(ticket);
}

void Countdown::stop() {
    m_token.cancel();
    m_running = false;
}

void Countdown::waitForStep(RunToken::Ticket ticket) {
    m_clock.after(m_stepMs, this, [this, ticket] {
        if (!ticket.isCurrent())
            return;
        step();
        if (m_running)
            waitForStep(ticket);
    });
}

void Countdown::step() {
    if (m_remaining > 0)
        --m_remaining;
    Q_EMIT ticked(m_remaining);
    if (m_remaining == 0) {
        m_running = false;
        // Comes before finished(): a slot may start a new count there, and its fresh ticket must
        // not be cancelled.
        m_token.cancel();
        Q_EMIT finished();
    }
}
