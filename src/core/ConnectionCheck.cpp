/*
 * Drives the connection screen's run through detection, firmware and network, one answer starting
 * the next request. Two things are tracked apart: m_running with the tickets of m_runs says
 * whether a run still wants answers, while m_identifying says whether a detection is on its way,
 * its own or the application chain's. A run can therefore end while its detection goes on, and a
 * new run can pick that answer up. Later answers hop to the GUI thread and are dropped there if
 * their run is no longer current.
 */
#include "core/ConnectionCheck.h"

#include "base/RunFlags.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "core/AppState.h"
#include "core/CameraIdentifier.h"
#include "core/ConnectionChain.h"
#include "core/FirmwareVersion.h"
#include "link/ZunoError.h"
#include "link/commands/FirmWareVersionSocketClient.h"
#include "link/commands/RouterConnectSocketClient.h"

ConnectionCheck::ConnectionCheck(QObject* parent)
    : QObject(parent) {}

ConnectionCheck::~ConnectionCheck() {
    // A summary still on its way stores nothing for a screen that is gone.
    m_identification.cancel();
    m_runs.cancel();
}

bool ConnectionCheck::isSilentBoxCode(long code) {
    return code == ZunoErrorCode::SilenceTimeout || code == ZunoErrorCode::NoResponse;
}

// begin() makes the previous run's tickets stale, so its pending firmware or network answer is
// ignored. A detection already in flight is kept, and identifiedAs() gives its answer to this run.
void ConnectionCheck::start() {
    m_runs.begin();
    m_running = true;
    m_address = ZUNODefaults::ipAddress();
    Q_EMIT started(m_address);
    if (!m_identifying)
        identify();
}

void ConnectionCheck::identify() {
    m_identifying = true;
    ConnectionChain* chain = ConnectionChain::sharedInstance();
    if (chain->isIdentifying()) {
        // The application's chain asks the box right now; its answer is ours.
        m_chainIdentified =
            connect(chain, &ConnectionChain::identified, this, [this](long status, long errorCode) {
                stopWaitingForChain();
                identifiedAs(status, errorCode);
            });
        // The chain will not answer any more. It cleared its identifying state before emitting, so
        // identify() goes on to ask the box itself if a run still waits.
        m_chainCancelled = connect(chain, &ConnectionChain::chainCancelled, this, [this] {
            stopWaitingForChain();
            if (m_running)
                identify();
            else
                m_identifying = false;
        });
        return;
    }
    const RunToken::Ticket identification = m_identification.begin();
    // Made here, while this object surely lives: the answer may come after it
    // has gone, and is then dropped.
    const ThreadHop toGui = ThreadHop::toGuiThread(this);
    CameraIdentifier::identify(
        0,
        [this, toGui](const CameraIdentifier::Result& result) {
            const long errorCode = result.error ? result.error->code : 0;
            toGui.post(
                [this, status = result.status, errorCode] { identifiedAs(status, errorCode); });
        },
        [identification] { return identification.isCurrent(); },
        CameraIdentifier::Forgetting::ScreenRules);
}

// Both connections go together, whichever signal came first. Left in place, they would feed the
// answers of later chains into identifiedAs() unasked.
void ConnectionCheck::stopWaitingForChain() {
    disconnect(m_chainIdentified);
    disconnect(m_chainCancelled);
}

void ConnectionCheck::identifiedAs(long status, long errorCode) {
    m_identifying = false;
    if (!m_running)
        return; // cancelled meanwhile
    // The ticket is taken now, not when the detection began: if run 1 asked and run 2 started
    // meanwhile, the answer belongs to run 2.
    const RunToken::Ticket run = m_runs.current();
    m_errorCode = errorCode;
    switch (status) {
    case CameraIdentifier::CameraReady:
        m_connectStyle = CameraConnected;
        break;
    case CameraIdentifier::BoxWithoutCamera:
        m_connectStyle = NoCamera;
        break;
    // A status other than the two above counts as no box.
    default:
        m_connectStyle = NoBox;
        break;
    }
    // Reset before identified() goes out, so that its handlers cannot read the previous run's
    // firmware as this run's.
    m_firmwareKnown = false;
    m_firmwareVersion.clear();
    m_firmwareUpToDate = false;
    if (m_connectStyle == NoBox)
        m_router.clear(); // what we knew about the box's network went with it
    if (m_connectStyle == CameraConnected) {
        if (const QString model = ZUNODefaults::cameraModel(); !model.isEmpty())
            AppState::sharedInstance().noteConnectedCameraModel(model);
    }
    Q_EMIT identified(m_connectStyle);
    if (!run.isCurrent())
        return; // a handler started another run
    if (m_connectStyle == CameraConnected)
        readFirmware(run);
    else
        finishRun();
}

// The hop is made here on the GUI thread, since this object may be gone when the answer arrives.
// The run is checked again after firmwareRead(), as a handler may have cancelled or restarted it.
void ConnectionCheck::readFirmware(RunToken::Ticket run) {
    const ThreadHop toGui = ThreadHop::toGuiThread(this);
    FirmWareVersionSocketClient::sharedClient().firmwareVersion(
        [this, run, toGui](std::optional<QString> version, OptionalError error) {
            toGui.post([this, run, version, error] {
                if (!run.isCurrent())
                    return;
                // A failed read leaves the stored version alone: an empty
                // version would read as 0 and offer an update for a box whose
                // firmware nobody knows.
                m_firmwareKnown = !error.has_value();
                if (m_firmwareKnown)
                    ZUNODefaults::setFirmWareVersion(version.value_or(QString()));
                m_firmwareVersion = m_firmwareKnown ? ZUNODefaults::firmWareVersion() : QString();
                // A failed read also gives false here, so firmwareKnown() has to be asked first to
                // tell an old version from an unknown one.
                m_firmwareUpToDate =
                    m_firmwareKnown && FirmwareVersion::isUpToDate(m_firmwareVersion);
                Q_EMIT firmwareRead();
                if (run.isCurrent())
                    readRouter(run);
            });
        });
}

void ConnectionCheck::readRouter(RunToken::Ticket run) {
    const ThreadHop toGui = ThreadHop::toGuiThread(this);
    RouterConnectSocketClient::sharedClient().getRouterConnectedCompletionBlock(
        [this, run, toGui](std::optional<QString> ssid) {
            toGui.post([this, run, ssid] {
                if (!run.isCurrent())
                    return;
                ZUNODefaults::setCurrentRouter(ssid.value_or(QStringLiteral("")));
                m_router = ZUNODefaults::currentRouter();
                Q_EMIT routerRead(m_router);
                if (run.isCurrent())
                    finishRun();
            });
        });
}

// m_running is cleared before the signal: a handler of finished() may call start(), and clearing
// it afterwards would switch that new run off.
void ConnectionCheck::finishRun() {
    m_running = false;
    Q_EMIT finished(m_connectStyle);
}

// m_identifying is left as it is. A start() soon after the cancel then waits for the detection
// still under way instead of sending another.
void ConnectionCheck::cancel() {
    if (!m_running)
        return;
    m_runs.cancel();
    m_running = false;
    Q_EMIT cancelled();
}

// Feeds the recorded status through identifiedAs() as if a detection had just answered, so a ready
// camera still gets its firmware and network read, while the other outcomes finish at once.
void ConnectionCheck::adoptChainOutcome() {
    if (m_identifying) {
        start(); // a detection of ours is in flight: its answer is fresher
        return;
    }
    ConnectionChain* chain = ConnectionChain::sharedInstance();
    m_runs.begin();
    m_running = true;
    // The chain's address is the one its result belongs to; it is empty until a first chain has
    // run.
    m_address = chain->boxAddress().isEmpty() ? ZUNODefaults::ipAddress() : chain->boxAddress();
    Q_EMIT started(m_address);
    identifiedAs(RunFlags::sharedInstance().currConnStatus(), chain->lastErrorCode());
}
