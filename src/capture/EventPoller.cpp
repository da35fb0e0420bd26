#include "capture/EventPoller.h"

#include "capture/CaptureIntake.h"

EventPoller::EventPoller(CaptureIntake& intake, QObject* parent, Clock& clock)
    : QObject(parent)
    , m_intake(intake)
    , m_clock(clock) {
    connect(&m_intake, &CaptureIntake::finished, this, &EventPoller::intakeFinished);
}

void EventPoller::setPolling(bool polling) {
    if (m_polling == polling)
        return;
    m_polling = polling;
    emit pollingChanged(polling);
}

void EventPoller::captureEnded() {
    m_quietUntilMs = m_clock.nowMs() + kQuietLimitMs;
    if (m_polling)
        return; // the running cadence goes on, with the later limit
    setPolling(true);
    if (!m_waitingForIntake)
        schedule();
}

void EventPoller::stop() {
    m_token.cancel();
    setPolling(false);
}

void EventPoller::schedule() {
    const RunToken::Ticket ticket = m_token.begin();
    m_clock.after(m_intervalMs, this, [this, ticket] { tick(ticket); });
}

void EventPoller::tick(RunToken::Ticket ticket) {
    if (!ticket.isCurrent() || !m_polling)
        return;
    if (m_clock.nowMs() >= m_quietUntilMs) {
        setPolling(false);
        return;
    }
    m_waitingForIntake = true;
    // A busy intake (a list the event flag brought, pictures being taken in)
    // tells when it is done, and that answers this tick as well.
    if (m_intake.state() != CaptureIntake::State::Idle)
        return;
    ++m_fetches;
    m_intake.fetchEvents();
}

void EventPoller::intakeFinished(const QStringList& taken) {
    if (!taken.isEmpty())
        m_quietUntilMs = std::max(m_quietUntilMs, m_clock.nowMs() + kQuietLimitMs);
    if (!m_waitingForIntake)
        return;
    m_waitingForIntake = false;
    if (m_polling)
        schedule();
}
