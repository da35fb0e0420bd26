/*
 * Runs one pass over the rows as a loop of callbacks: loadRow asks for a row, and rowDone retries
 * it, skips it or moves on, then calls loadRow again. One token marks the pass and another the
 * single request in flight, so replies from an abandoned pass or repeated replies are dropped.
 */
#include "programs/PropertyLoadChain.h"

#include "base/ThreadHop.h"

#include <QTimer>

PropertyLoadChain::PropertyLoadChain(int rows, LoadRow loadRow, QObject* parent)
    : QObject(parent)
    , m_rows(rows)
    , m_loadRow(std::move(loadRow)) {}

void PropertyLoadChain::start() {
    const RunToken::Ticket ticket = m_passes.begin();
    m_cursor = 0;
    m_failures = 0;
    m_failed.clear();
    loadRow(ticket);
}

// Emits no finished signal and keeps the failed rows gathered so far. A reply still under way is
// dropped later by the ticket check in rowDone.
void PropertyLoadChain::cancel() {
    m_passes.cancel();
    m_state = State::Idle;
    m_cursor = 0;
}

void PropertyLoadChain::loadRow(const RunToken::Ticket& ticket) {
    // The state is reset before the signal, so a slot may call start again at once. With zero rows
    // this happens inside start itself.
    if (m_cursor >= m_rows) {
        m_state = State::Idle;
        m_cursor = 0;
        m_passes.cancel();
        Q_EMIT finished();
        return;
    }
    m_state = State::Loading;
    const RunToken::Ticket request = m_requests.begin();
    const ThreadHop here = ThreadHop::toCurrentThread(this);
    m_loadRow(m_cursor, [this, here, ticket, request](OptionalError error) {
        // A row's completion may come on any thread, and more than once from
        // a faulty loader: only the first for the row being loaded counts.
        here.post([this, ticket, request, error] {
            if (request.isCurrent())
                rowDone(ticket, error);
        });
    });
}

void PropertyLoadChain::rowDone(const RunToken::Ticket& ticket, OptionalError error) {
    if (!ticket.isCurrent() || m_state != State::Loading)
        return;
    // Ends the request before the retry decision, so a second answer is ignored during the pause
    // too.
    m_requests.cancel();
    // The + 1 counts the failure just reported. With the default policy, failures 1 and 2 each
    // lead to a 500 ms pause, and the third marks the row failed.
    if (error && !error->isTableMiss() && m_retry.triesAgainAfter(m_failures + 1)) {
        ++m_failures;
        m_state = State::Pausing;
        QTimer::singleShot(m_retry.delayAfter(m_failures), this, [this, ticket] {
            if (ticket.isCurrent())
                loadRow(ticket);
        });
        return;
    }
    if (error) {
        m_failed.insert(m_cursor);
        Q_EMIT rowFailed(m_cursor, *error);
    }
    ++m_cursor;
    m_failures = 0;
    loadRow(ticket);
}
