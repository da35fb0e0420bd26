/*
 * Runs one exposure at a time from Idle through Opening and Open to Closing and back. press()
 * begins a ticket that the replies, the timers and a delayed close depend on; a refused open or
 * any reply to the close cancels it. The needStopLater flag links press() and release(): while it
 * is set, release() postpones the close command.
 */
#include "capture/BulbExposure.h"

#include "base/ThreadHop.h"
#include "base/TraceLog.h"
#include "link/commands/CameraSendCMDClient.h"

#include <QLoggingCategory>

namespace {
constexpr long kBulbStart = 1032;
constexpr long kBulbStop = 1033;
} // namespace

BulbExposure::BulbExposure(QObject* parent, Clock& clock)
    : QObject(parent)
    , m_clock(clock) {}

void BulbExposure::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

bool BulbExposure::press() {
    if (m_state != State::Idle)
        return false;
    const RunToken::Ticket ticket = m_token.begin();
    m_needStopLater = true;
    setState(State::Opening);
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(
        kBulbStart,
        ThreadHop::toGuiThread(this).relay(
            ticket, [this, ticket](const std::optional<QByteArray>&, const OptionalError& error) {
                qCInfo(lcTrace, "Bulb shoot start");
                if (error) {
                    // Nothing was opened: nothing to close later.
                    m_token.cancel();
                    m_needStopLater = false;
                    setState(State::Idle);
                    emit finished(false);
                    return;
                }
                // A release may have moved the state to Closing before this reply; setting Open
                // then would undo it.
                if (m_state == State::Opening)
                    setState(State::Open);
                m_clock.after(kMinimumMs, this, [this, ticket] {
                    if (ticket.isCurrent())
                        m_needStopLater = false;
                });
            }));
    return true;
}

bool BulbExposure::release() {
    if (m_state != State::Opening && m_state != State::Open)
        return false;
    const RunToken::Ticket ticket = m_token.current();
    setState(State::Closing);
    // The wait is a full kMinimumMs from the release, not the remainder: released 300 ms after the
    // open reply, the close is sent at about 1300 ms.
    if (m_needStopLater)
        m_clock.after(kMinimumMs, this, [this, ticket] { close(ticket); });
    else
        close(ticket);
    return true;
}

void BulbExposure::close(RunToken::Ticket ticket) {
    if (!ticket.isCurrent())
        return;
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(
        kBulbStop,
        ThreadHop::toGuiThread(this).relay(
            ticket, [this](const std::optional<QByteArray>&, const OptionalError& error) {
                qCInfo(lcTrace, "Bulb shoot over.");
                // Ticket and flag are cleared before the state change, because a stateChanged
                // listener may call press() at once and a later clearing would hit the new
                // exposure.
                m_token.cancel();
                m_needStopLater = false;
                setState(State::Idle);
                emit finished(!error);
            }));
}
