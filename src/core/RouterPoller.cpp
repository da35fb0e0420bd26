/*
 * Runs a chain of single polls: the timer fires once, poll() asks for the networks, and handling
 * the answer arms the timer again. Success and failure both keep the chain going, while a lock or
 * a switched-off preference ends it at addTimer().
 */
#include "core/RouterPoller.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "link/commands/GetAllRouterSocketClient.h"

RouterPoller::RouterPoller(QObject* parent)
    : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RouterPoller::poll);
}

void RouterPoller::addTimer() {
    m_timer.stop();
    // The preference is read on each arming, so switching it off ends the chain after the answer
    // in progress.
    if (m_locked || !ZUNODefaults::getRouterConnectOpen())
        return;
    m_timer.start();
}

void RouterPoller::lockGetRouters() {
    m_timer.stop();
    m_run.cancel();
    m_locked = true;
}

void RouterPoller::unlockGetRouters() {
    m_locked = false;
    addTimer();
}

void RouterPoller::cancelTimer() {
    m_timer.stop();
}

void RouterPoller::poll() {
    const RunToken::Ticket ticket = m_run.begin();
    const ThreadHop hop = ThreadHop::toThreadOf(this);
    GetAllRouterSocketClient::sharedClient().getAllRoutersCompletion(
        [this, hop, ticket](std::optional<QList<RouterModel>> networks, OptionalError error) {
            hop.post([this, ticket, networks = std::move(networks), error = std::move(error)] {
                if (!ticket.isCurrent() || m_locked)
                    return;
                if (error)
                    Q_EMIT pollFailed(*error);
                else
                    Q_EMIT listed(networks.value_or(QList<RouterModel>()));
                // Armed after the signals, so a slot that locks the poller during one of them is
                // respected here.
                addTimer();
            });
        });
}
