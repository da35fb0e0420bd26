#include "core/ConnectionChain.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/CameraIdentifier.h"
#include "link/commands/FirmWareVersionSocketClient.h"
#include "link/commands/RouterConnectSocketClient.h"
#include "link/commands/SetCameraBurstNumberClient.h"
#include "link/commands/SetCametaSaveToSDCard.h"
#include "link/table/CameraConfigModel.h"

#include <QCoreApplication>
#include <QMetaObject>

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
    const quint64 chain = m_latest.fetch_add(1) + 1;
    Q_EMIT chainStarted();
    const auto stillWanted = [this, chain] { return isCurrent(chain); };
    const auto identified = [this, chain](const CameraIdentifier::Result& result) {
        recordStatus(chain, result.status);
        switch (result.status) {
        case CameraIdentifier::NoBox:
            QMetaObject::invokeMethod(
                this, [this, chain] { finishWithoutBox(chain); }, Qt::QueuedConnection);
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

void ConnectionChain::recordStatus(quint64 chain, long status) {
    // Only the chain started last records its status: an earlier chain whose
    // summary answers after a later chain's detection must not overwrite it.
    if (isCurrent(chain))
        RunFlags::sharedInstance().setCurrConnStatus(status);
}

void ConnectionChain::setCameraSaveToSDCard(quint64 chain, long status) {
    SetCametaSaveToSDCard::sharedClient().setCametaSaveToSDCardCMD(
        5015, [this, chain, status](std::optional<QByteArray>, OptionalError) {
            if (CameraConfigModel::isNikon())
                setSavedBurstNumber(chain, status);
            else
                getCurrentRouter(chain, status);
        });
}

void ConnectionChain::setSavedBurstNumber(quint64 chain, long status) {
    const long count = static_cast<long>(ZUNODefaults::burstNumber().value_or(-1));
    SetCameraBurstNumberClient::sharedClient().setCametaBurstNumber(
        5020, count, [this, chain, status](std::optional<QByteArray>, OptionalError) {
            getCurrentRouter(chain, status);
        });
}

void ConnectionChain::getCurrentRouter(quint64 chain, long status) {
    RouterConnectSocketClient::sharedClient().getRouterConnectedCompletionBlock(
        [this, chain, status](std::optional<QString> ssid) {
            if (isCurrent(chain))
                ZUNODefaults::setCurrentRouter(ssid.value_or(QStringLiteral("")));
            setFirmwareVersion(chain, status);
        });
}

void ConnectionChain::setFirmwareVersion(quint64 chain, long status) {
    FirmWareVersionSocketClient::sharedClient().firmwareVersion(
        [this, chain, status](std::optional<QString> version, OptionalError error) {
            if (!error && version && isCurrent(chain))
                ZUNODefaults::setFirmWareVersion(*version);
            QMetaObject::invokeMethod(
                this, [this, chain, status] { finish(chain, status); }, Qt::QueuedConnection);
        });
}

void ConnectionChain::finishWithoutBox(quint64 chain) {
    if (!isCurrent(chain))
        return;
    Q_EMIT NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
    Q_EMIT panelStateChanged(QString::fromLatin1(kNoBoxKey), false);
    markFinished(chain, CameraIdentifier::NoBox);
}

void ConnectionChain::finish(quint64 chain, long status) {
    if (!isCurrent(chain))
        return;
    const bool ready = status == CameraIdentifier::CameraReady;
    Q_EMIT NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
    Q_EMIT panelStateChanged(
        ready ? ZUNODefaults::cameraModel() : QString::fromLatin1(kNoCameraKey), ready);
    if (ready)
        Q_EMIT NotificationCenter::sharedInstance()->NotificationShootingModeChanged();
    markFinished(chain, status);
}

void ConnectionChain::markFinished(quint64 chain, long status) {
    m_finished.store(chain);
    Q_EMIT chainFinished(status);
}
