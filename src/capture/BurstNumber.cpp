/*
 * Reads and sets the camera's burst count through two link clients, with ZUNODefaults holding the
 * count between them.
 */
#include "capture/BurstNumber.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "link/commands/GetCameraBurstNumberClient.h"
#include "link/commands/SetCameraBurstNumberClient.h"
#include "link/table/CommandNumbers.h"

BurstNumber::BurstNumber(QObject* parent)
    : BurstNumber(parent, GetCameraBurstNumberClient::sharedClient(),
                  SetCameraBurstNumberClient::sharedClient()) {}

BurstNumber::BurstNumber(QObject* parent, GetCameraBurstNumberClient& get,
                         SetCameraBurstNumberClient& set)
    : QObject(parent)
    , m_get(get)
    , m_set(set) {}

void BurstNumber::read() {
    m_get.getCameraBurstNumber(
        ThreadHop::toGuiThread(this).relay([this](std::optional<QByteArray>, OptionalError) {
            // The reply itself is not used: a failed read emits the last stored count again, and
            // nothing is emitted while none is stored.
            if (const auto count = ZUNODefaults::burstNumber())
                emit counted(*count);
        }));
}

void BurstNumber::write(qint64 count) {
    // Stored without waiting for the camera; the reply, dropped below, does not change it.
    ZUNODefaults::setBurstNumber(count);
    m_set.setCametaBurstNumber(CommandNumber::SetBurstNumber, static_cast<long>(count),
                               [](std::optional<QByteArray>, OptionalError) {});
}
