#include "core/ModeMonitor.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "core/AppState.h"
#include "core/CameraIdentifier.h"
#include "core/ConnectionChain.h"
#include "core/ModeMonitorLoop.h"
#include "link/commands/GetCameraModeSocketClient.h"
#include "link/table/CameraConfigModel.h"

#include <QThread>

ModeMonitor::ModeMonitor(QObject* parent, int tickMs, Clock& clock)
    : QObject(parent)
    , m_tickMs(tickMs)
    , m_clock(clock)
    , m_control(std::make_shared<ModeMonitorControl>()) {
    qRegisterMetaType<ModeFlags>();
    // A camera that has just been identified shows its shooting mode after
    // one tick rather than after a whole poll period.
    connect(ConnectionChain::sharedInstance(), &ConnectionChain::chainFinished, this,
            [this](long status) {
                if (status == CameraIdentifier::CameraReady)
                    pollAtNextTick();
            });
}

ModeMonitor::~ModeMonitor() {
    if (!m_thread)
        return;
    m_control->needBreakMonitor.store(true);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    AppState::sharedInstance().setModeMonitorProcessing(false);
}

bool ModeMonitor::startModeMonitor() {
    if (m_thread || !AppState::sharedInstance().claimModeMonitor())
        return false;
    m_control->needBreakMonitor.store(false);

    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("ModeMonitor"));
    // Poll answers arrive on the link thread, while the monitor's state and
    // signals belong to its own (GUI) thread, and an answer that comes after
    // the monitor is gone must be dropped: the hop does both. It is made here,
    // on the monitor's thread, so the loop thread only ever copies it.
    const ThreadHop toMonitor = ThreadHop::toThreadOf(this);
    auto* loop = new ModeMonitorLoop(m_control, m_tickMs, m_clock,
                                     [this, toMonitor] { poll(toMonitor); });
    loop->moveToThread(m_thread);
    connect(m_thread, &QThread::started, loop, &ModeMonitorLoop::run);
    connect(loop, &ModeMonitorLoop::finished, m_thread, &QThread::quit);
    connect(m_thread, &QThread::finished, loop, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, this, &ModeMonitor::loopEnded);
    m_thread->start();
    return true;
}

void ModeMonitor::pauseModeMonitor() {
    m_control->modeMonitorPause.store(true);
}

void ModeMonitor::resumeModeMonitor() {
    m_control->modeMonitorPause.store(false);
}

void ModeMonitor::pollAtNextTick() {
    m_control->pollAtNextTick.store(true);
}

void ModeMonitor::stopModeMonitor() {
    m_control->needBreakMonitor.store(true);
}

bool ModeMonitor::isRunning() const {
    return m_thread && !m_thread->isFinished();
}

quint64 ModeMonitor::tickCount() const {
    return m_control->ticks.load();
}

quint64 ModeMonitor::pollsSent() const {
    return m_control->pollsSent.load();
}

quint64 ModeMonitor::lastPollTick() const {
    return m_control->lastPollTick.load();
}

void ModeMonitor::loopEnded() {
    m_thread->deleteLater();
    m_thread = nullptr;
    AppState::sharedInstance().setModeMonitorProcessing(false);
}

// On the loop's thread. The completion runs on the link thread, or at once
// here when no table is loaded; either way `this` is touched only inside the
// hop, that is on the monitor's thread and while the monitor exists.
void ModeMonitor::poll(const ThreadHop& toMonitor) {
    GetCameraModeSocketClient::sharedClient().getCameraMode(
        [this, toMonitor](std::optional<ModelProperty> mode, OptionalError error) {
            toMonitor.post([this, mode = std::move(mode), error = std::move(error)] {
                handlePoll(mode, error);
            });
        });
}

void ModeMonitor::handlePoll(const std::optional<ModelProperty>& mode, const OptionalError& error) {
    if (error || !mode)
        handleFailure(error ? error->code : ZunoErrorCode::UnknownError);
    else
        handleSuccess(*mode);
}

std::optional<bool> ModeMonitor::redetectFlagAfterFailure(long code, long& lastMonitorCode,
                                                          long& errorDetectCount) {
    std::optional<bool> flag;
    if (code == ZunoErrorCode::BoxUnknownError) {
        flag = true;
    } else if (code != lastMonitorCode || errorDetectCount <= 1) {
        // Only the first two failures of a run with one code re-detect.
        errorDetectCount = code == lastMonitorCode ? errorDetectCount + 1 : 1;
        flag = false;
    }
    lastMonitorCode = code;
    return flag;
}

bool ModeMonitor::redetectAfterSuccess(long lastMonitorCode, long connStatus) {
    return lastMonitorCode != kSuccessCode && connStatus != CameraIdentifier::CameraReady;
}

void ModeMonitor::handleFailure(long code) {
    if (const auto flag = redetectFlagAfterFailure(code, m_lastMonitorCode, m_errorDetectCount))
        ConnectionChain::sharedInstance()->detectCamera(*flag);
    Q_EMIT pollCompleted(code);
}

void ModeMonitor::handleSuccess(const ModelProperty& mode) {
    // Without this, a box that comes back after the failures' re-detections
    // are spent answers every poll while the window still says it is gone.
    // A chain still in flight started before the camera answered; the newer
    // one wins.
    if (redetectAfterSuccess(m_lastMonitorCode, RunFlags::sharedInstance().currConnStatus()))
        ConnectionChain::sharedInstance()->detectCamera(false);
    m_lastMonitorCode = kSuccessCode;
    m_flags = ModeFlags::derive(mode, m_flags, m_timing, m_videoRecording,
                                CameraConfigModel::isNikon(), ZUNODefaults::cameraModel());
    Q_EMIT modeFlagsChanged(m_flags);
    if (!m_flags.shutterButtonImage.isEmpty())
        Q_EMIT shutterButtonImageChanged(m_flags.shutterButtonImage);
    Q_EMIT burstLabelRequested(m_flags.showsBurstLabel);

    if (ZUNODefaults::cut()) {
        ZUNODefaults::setCut(false);
        Q_EMIT settingsListReloadRequested();
    }

    const QString program = mode.expprogram();
    ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    if (program != global.shootingMode() && program != ModelProperty::Unknown) {
        if (!program.isEmpty())
            global.setShootingMode(program);
        Q_EMIT NotificationCenter::sharedInstance()->NotificationShootingModeChanged();
    }
    Q_EMIT pollCompleted(kSuccessCode);
}
