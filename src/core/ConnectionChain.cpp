#include "core/ConnectionChain.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "core/CameraIdentifier.h"
#include "link/commands/FirmWareVersionSocketClient.h"
#include "link/commands/RouterConnectSocketClient.h"
#include "link/commands/SetCameraBurstNumberClient.h"
#include "link/commands/SetCametaSaveToSDCard.h"
#include "link/table/CameraConfigModel.h"

#include <QCoreApplication>

// Qt lets an object be moved only from the thread it lives in, so the move happens here in the
// creating thread, before the pointer is handed out. With no application object yet, the chain
// stays in that thread.
ConnectionChain* ConnectionChain::sharedInstance() {
    // Never destroyed: link-thread completions may outlive static teardown.
    static ConnectionChain* chain = [] {
        auto* made = new ConnectionChain;
        // Its queued ends must run on the GUI thread whoever asks first.
        if (QCoreApplication::instance())
            made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    return chain;
}

void ConnectionChain::detectCamera(bool flag) {
    // The detection in flight answers a plain request too. A re-detection
    // after the box's own error (flag true) asks the box something else and
    // always goes out.
    if (m_identifying && !flag && !m_identifyingFlag)
        return;
    const RunToken::Ticket chain = m_runs.begin();
    m_running.store(true);
    m_identifying = true;
    m_identifyingFlag = flag;
    m_address = ZUNODefaults::ipAddress();
    Q_EMIT chainStarted();
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    const auto stillWanted = [chain] { return chain.isCurrent(); };
    const auto identified = [this, chain,
                             cancelled = m_cancelled](const CameraIdentifier::Result& result) {
        // A cancelled chain asks the box nothing more; an overtaken one
        // still runs its course (recording nothing).
        if (cancelled->load())
            return;
        recordStatus(chain, result.status);
        const long errorCode = result.error ? result.error->code : 0;
        m_toGui.post([this, chain, status = result.status, errorCode] {
            detectionAnswered(chain, status, errorCode);
        });
        switch (result.status) {
        case CameraIdentifier::NoBox:
            m_toGui.post([this, chain] { finishWithoutBox(chain); });
            return;
        case CameraIdentifier::CameraReady:
            setCameraSaveToSDCard(chain, result.status);
            return;
        default:
            getCurrentRouter(chain, result.status);
            return;
        }
    };
    CameraIdentifier::identify(flag ? 1 : 0, identified, stillWanted);
}

// A second call finds m_running false and emits nothing. m_identifying is cleared before the
// signal because ConnectionCheck may react by asking isIdentifying() again, and would otherwise
// wait for a detection that never reports.
void ConnectionChain::cancel() {
    if (!m_running.load())
        return;
    m_runs.cancel();
    m_cancelled->store(true);
    m_identifying = false;
    m_running.store(false);
    Q_EMIT chainCancelled();
}

void ConnectionChain::detectionAnswered(const RunToken::Ticket& chain, long status,
                                        long errorCode) {
    if (!chain.isCurrent())
        return;
    m_identifying = false;
    m_lastErrorCode = errorCode;
    Q_EMIT identified(status, errorCode);
}

void ConnectionChain::recordStatus(const RunToken::Ticket& chain, long status) {
    // Only the chain started last records its status: an earlier chain whose
    // summary answers after a later chain's detection must not overwrite it.
    if (chain.isCurrent())
        RunFlags::sharedInstance().setCurrConnStatus(status);
}

// The reply and its error are ignored, so a camera that refuses the setting does not hold up the
// rest of the chain.
void ConnectionChain::setCameraSaveToSDCard(RunToken::Ticket chain, long status) {
    SetCametaSaveToSDCard::sharedClient().setCametaSaveToSDCardCMD(
        5015, [this, chain, status](std::optional<QByteArray>, OptionalError) {
            if (CameraConfigModel::isNikon())
                setSavedBurstNumber(chain, status);
            else
                getCurrentRouter(chain, status);
        });
}

void ConnectionChain::setSavedBurstNumber(RunToken::Ticket chain, long status) {
    // With no burst number stored, -1 is sent.
    const long count = static_cast<long>(ZUNODefaults::burstNumber().value_or(-1));
    SetCameraBurstNumberClient::sharedClient().setCametaBurstNumber(
        5020, count, [this, chain, status](std::optional<QByteArray>, OptionalError) {
            getCurrentRouter(chain, status);
        });
}

void ConnectionChain::getCurrentRouter(RunToken::Ticket chain, long status) {
    RouterConnectSocketClient::sharedClient().getRouterConnectedCompletionBlock(
        [this, chain, status](std::optional<QString> ssid) {
            // The ticket guards only the store; the firmware step follows either way.
            if (chain.isCurrent())
                ZUNODefaults::setCurrentRouter(ssid.value_or(QStringLiteral("")));
            setFirmwareVersion(chain, status);
        });
}

void ConnectionChain::setFirmwareVersion(RunToken::Ticket chain, long status) {
    FirmWareVersionSocketClient::sharedClient().firmwareVersion(
        [this, chain, status](std::optional<QString> version, OptionalError error) {
            if (!error && version && chain.isCurrent())
                ZUNODefaults::setFirmWareVersion(*version);
            m_toGui.post([this, chain, status] { finish(chain, status); });
        });
}

void ConnectionChain::finishWithoutBox(const RunToken::Ticket& chain) {
    if (!chain.isCurrent())
        return;
    // Ended before anyone hears of it, so that listeners see it as ended.
    m_running.store(false);
    Q_EMIT NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
    Q_EMIT panelStateChanged(QString::fromLatin1(kNoBoxKey), false);
    markFinished(CameraIdentifier::NoBox);
}

void ConnectionChain::finish(const RunToken::Ticket& chain, long status) {
    if (!chain.isCurrent())
        return;
    m_running.store(false);
    const bool ready = status == CameraIdentifier::CameraReady;
    Q_EMIT NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
    Q_EMIT panelStateChanged(
        ready ? ZUNODefaults::cameraModel() : QString::fromLatin1(kNoCameraKey), ready);
    // Listeners hear of the shooting mode only when there is a camera to have one, and after the
    // connection change.
    if (ready)
        Q_EMIT NotificationCenter::sharedInstance()->NotificationShootingModeChanged();
    markFinished(status);
}

void ConnectionChain::markFinished(long status) {
    Q_EMIT chainFinished(status);
}
