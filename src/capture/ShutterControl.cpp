/*
 * Turns one press and one release of the shutter into camera commands, or into signals for work
 * done elsewhere. press() picks a branch, stores it in m_branch and sets m_down; release() acts on
 * that stored branch, whatever feature mode its own Context carries, and clears both. Bulb, time
 * and continuous shooting already act at the press, while a single picture, the movie toggle and
 * the panel requests wait for the release. m_busy outlives the calls and can also be cleared by a
 * camera reply, which comes back through ThreadHop.
 */
#include "capture/ShutterControl.h"

#include "base/ThreadHop.h"
#include "base/TraceLog.h"
#include "base/ZUNODefaults.h"
#include "link/commands/CameraSendCMDClient.h"
#include "link/commands/EndLiveViewSocketClient.h"
#include "link/commands/SetLiveViewZoomSocketClient.h"
#include "link/commands/TriggerPhotographSocketClient.h"

#include <QPointer>

using ShutterRule::Branch;

namespace {
constexpr long kContinuousStart = 1034;
constexpr long kContinuousStop = 1035;
} // namespace

ShutterControl::ShutterControl(QObject* parent, Clock& clock)
    : QObject(parent)
    , m_bulb(this, clock)
    , m_time(this, clock)
    , m_movie(this, clock) {
    connect(&m_time, &TimeExposure::failed, this, &ShutterControl::captureFailed);
    connect(&m_time, &TimeExposure::exposureEnded, this, &ShutterControl::captureEnded);
    connect(&m_bulb, &BulbExposure::finished, this, [this](bool ok) {
        // A bulb that finishes with ok false is not passed on, because captureEnded tells
        // listeners that pictures are on their way.
        if (ok)
            emit captureEnded();
    });
}

void ShutterControl::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit shutterEnabledChanged(enabled);
}

void ShutterControl::sendCode(long code, std::function<void(bool ok)> done) {
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(
        code,
        ThreadHop::toGuiThread(this).relay(
            [done = std::move(done)](const std::optional<QByteArray>&, const OptionalError& error) {
                // `done` may be empty, as for the stop that follows a non-Canon start, and calling
                // an empty std::function throws.
                if (done)
                    done(!error);
            }));
}

bool ShutterControl::press(const Context& context, ShutterRule::Source source) {
    // A second press while one is held would replace m_branch, and the release would then act on
    // the wrong branch.
    if (m_down)
        return false;
    ShutterRule::Flags flags = context.flags;
    // The time exposure's own state counts as well, so a running one is seen even when the
    // caller's flag is not set.
    flags.timing = flags.timing || m_time.timing();
    m_branch = ShutterRule::branchFor(context.featureMode, flags);
    m_down = true;
    if (const QString image = QString::fromLatin1(ShutterRule::pressedImage(m_branch));
        !image.isEmpty())
        emit buttonImageChanged(image);

    const ShutterRule::PressPlan plan = ShutterRule::pressPlan(m_branch, source);
    switch (m_branch) {
    case Branch::Bulb:
        // Both early exits keep m_down set and press() still returns true, so the matching release
        // runs as usual.
        if (plan.ignoreWhileBusy && m_busy)
            break;
        if (m_bulb.state() != BulbExposure::State::Idle)
            break; // never two exposures, whatever the source
        m_busy = true;
        emit dezoomRequested();
        m_bulb.press();
        break;
    case Branch::TimeStart:
    case Branch::TimeEnd:
        // One call serves both branches because TimeExposure decides by its own state. The release
        // has no command to add for them.
        m_time.press();
        break;
    case Branch::Continuous: {
        qCInfo(lcTrace, "Is Continuous !!!");
        if (plan.markBusy)
            m_busy = true;
        if (plan.dezoom)
            emit dezoomRequested();
        // Copied, since the reply can arrive after press() has returned and the context reference
        // is no longer valid.
        const bool canon = context.canon;
        sendCode(kContinuousStart, [this, canon](bool ok) {
            // On a Canon that accepted the start, the burst runs until the release, so the busy
            // mark stays. A failed start or another make clears it here.
            if (!ok || !canon)
                m_busy = false;
            if (ok && !canon)
                sendCode(kContinuousStop, {});
        });
        break;
    }
    default:
        break;
    }
    return true;
}

bool ShutterControl::release(const Context& context, ShutterRule::Source source) {
    if (!m_down)
        return false;
    m_down = false;
    const Branch branch = m_branch;
    if (const QString image = QString::fromLatin1(ShutterRule::releasedImage(branch));
        !image.isEmpty())
        emit buttonImageChanged(image);

    const ShutterRule::ReleasePlan plan = ShutterRule::releasePlan(branch, source, context.canon);
    if (plan.dezoom)
        emit dezoomRequested();
    if (plan.clearBusy)
        m_busy = false;
    switch (branch) {
    case Branch::Movie:
        m_movie.toggle();
        emit buttonImageChanged(m_movie.videoRecording() ? QStringLiteral("ico_btn_record_pressed")
                                                         : QStringLiteral("ico_btn_record_normal"));
        break;
    case Branch::BulbProgram:
        emit bulbProgramRequested();
        break;
    case Branch::ProgramPanel:
        emit programPanelRequested();
        break;
    case Branch::Bracketing:
        emit bracketingRequested();
        break;
    case Branch::Bulb:
        m_bulb.release();
        break;
    case Branch::Continuous:
        if (context.canon) {
            sendCode(kContinuousStop, [this](bool) { burstEnded(); });
        } else {
            // For other makes the release sends a start and a stop of its own. The shutter stays
            // disabled until the stop is answered; both replies ignore errors, so burstEnded()
            // enables it again after a failure too.
            setEnabled(false);
            sendCode(kContinuousStart,
                     [this](bool) { sendCode(kContinuousStop, [this](bool) { burstEnded(); }); });
        }
        break;
    case Branch::Single:
        if (context.liveViewOn && context.needStopLiveView && m_stopLiveView) {
            const long afMode = context.afMode;
            // The stopper holds this callback and may call it after the control is destroyed; the
            // QPointer is null by then and nothing is sent.
            QPointer<ShutterControl> self(this);
            m_stopLiveView([self, afMode] {
                if (self)
                    self->takePhotograph(afMode, true);
            });
        } else if (context.liveViewOn && context.needStopLiveView) {
            const long afMode = context.afMode;
            // An error in this reply is ignored: the picture is requested and live view restarted
            // either way.
            EndLiveViewSocketClient::sharedClient().endLiveView(ThreadHop::toGuiThread(this).relay(
                [this, afMode](const std::optional<QString>&, const OptionalError&) {
                    takePhotograph(afMode, true);
                }));
        } else {
            if (context.liveViewZoom > 0) {
                SetLiveViewZoomSocketClient::sharedClient().setLiveViewZoom(
                    0, ThreadHop::toGuiThread(this).relay(
                           [this](const std::optional<QString>&, const OptionalError& error) {
                               // Without the camera's confirmation the stored zoom keeps its value
                               // and zoomReset is not sent.
                               if (error)
                                   return;
                               ZUNODefaults::setLiveViewZoom(0);
                               emit zoomReset();
                           }));
            }
            takePhotograph(context.afMode, false);
        }
        break;
    default:
        break;
    }
    m_branch = Branch::None;
    return true;
}

void ShutterControl::burstEnded() {
    setEnabled(true);
    emit captureEnded();
}

void ShutterControl::takePhotograph(long afMode, bool restartLiveView) {
    // Marks the request, not its success: a failed picture has this signal but no captureEnded.
    emit singleCaptureSent();
    TriggerPhotographSocketClient::sharedClient().takePhotographWithMode(
        afMode,
        ThreadHop::toGuiThread(this).relay(
            [this, restartLiveView](const std::optional<QString>&, const OptionalError& error) {
                if (!error)
                    emit captureEnded();
                // Sent after a failed picture too, because live view was left for it and would
                // otherwise stay off.
                if (restartLiveView)
                    emit restartLiveViewRequested();
            }));
}
