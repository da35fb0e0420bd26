/*
 * Sends join and leave requests to the box and turns each answer into a signal on this object's
 * thread. Every request takes a ticket from the one run token, and an answer whose ticket is no
 * longer current is dropped without a signal. Both kinds share one busy flag, which abandon()
 * clears at once.
 */
#include "core/NetworkSwitch.h"

#include "base/SavedNetworks.h"
#include "base/ThreadHop.h"
#include "link/commands/JoinRouterSocketClient.h"
#include "link/commands/RemoveRouterSocketClient.h"

NetworkSwitch::NetworkSwitch(QObject* parent)
    : QObject(parent) {}

NetworkSwitch::~NetworkSwitch() {
    m_run.cancel();
}

void NetworkSwitch::abandon() {
    m_run.cancel();
    m_busy = false;
}

void NetworkSwitch::joinRouter(const RouterModel& network) {
    const RunToken::Ticket ticket = m_run.begin();
    m_busy = true;
    const ThreadHop hop = ThreadHop::toThreadOf(this);
    const QString ssid = network.routerSSID();
    const qint32 code = network.encryptionen();
    // An open network is joined and recorded with an empty password, even if the row carries one.
    const QString password = code == 0 ? QString() : network.password();
    JoinRouterSocketClient::sharedClient().joinNewRouterWithSSID(
        ssid, code, password,
        [this, hop, ticket, ssid, code, password](std::optional<QByteArray>, OptionalError error) {
            hop.post([this, ticket, ssid, code, password, error] {
                if (!ticket.isCurrent())
                    return;
                // Cleared before any signal, so a slot that asks isBusy() or starts another
                // request finds this one over.
                m_busy = false;
                if (error) {
                    Q_EMIT joinFailed(ssid, *error);
                    return;
                }
                // joined() does not wait for the store's result: a password that cannot be kept is
                // reported on its own and leaves the join standing.
                SavedNetworks::addNewRouter(
                    ssid, code, password,
                    [this, ssid](const CredentialResult& result) {
                        if (!result.ok)
                            Q_EMIT passwordNotSaved(ssid, result.errorText,
                                                    result.storeUnavailable);
                    },
                    this);
                Q_EMIT joined(ssid);
            });
        });
}

void NetworkSwitch::leaveRouter() {
    const RunToken::Ticket ticket = m_run.begin();
    m_busy = true;
    const ThreadHop hop = ThreadHop::toThreadOf(this);
    RemoveRouterSocketClient::sharedClient().removeRouterCompletionBlock(
        [this, hop, ticket](std::optional<QByteArray>, OptionalError error) {
            hop.post([this, ticket, error] {
                if (!ticket.isCurrent())
                    return;
                m_busy = false;
                if (error)
                    Q_EMIT leaveFailed(*error);
                else
                    Q_EMIT left();
            });
        });
}
