/*
 * Ties each step to the run it was posted for. beginRun issues a ticket, and the posted wrapper
 * tests it when the step is about to run, not when it is posted, so a cancel in between still
 * drops it.
 */
#include "library/AlbumChain.h"

AlbumChain::AlbumChain(QObject* parent)
    : QObject(parent)
    , m_hop(ThreadHop::toGuiThread(this)) {}

void AlbumChain::cancel() {
    m_token.cancel();
    m_running = false;
}

RunToken::Ticket AlbumChain::beginRun() {
    m_running = true;
    return m_token.begin();
}

void AlbumChain::endRun() {
    m_token.cancel();
    m_running = false;
}

void AlbumChain::later(const RunToken::Ticket& ticket, std::function<void()> step) const {
    poster(ticket)(std::move(step));
}

AlbumChain::Post AlbumChain::poster(const RunToken::Ticket& ticket) const {
    return [hop = m_hop, ticket](std::function<void()> step) {
        hop.post([ticket, step = std::move(step)] {
            if (ticket.isCurrent())
                step();
        });
    };
}
