/*
 * Starts and stops the camera's video mode and reports each outcome as a signal. enter() may first
 * read the switch property, then either raises wrongMode() or falls through to start(). Each
 * request carries a ticket from m_runs, so an answer that arrives after a newer run has begun is
 * dropped without a signal.
 */
#include "capture/MovieModeSwitch.h"

#include "base/ThreadHop.h"
#include "capture/FeatureModeTable.h"
#include "link/commands/GetCameraPropertySocketClient.h"
#include "link/commands/VideoModeStartSocketClient.h"
#include "link/commands/VideoModeStopSocketClient.h"

MovieModeSwitch::MovieModeSwitch(QObject* parent)
    : MovieModeSwitch(parent, GetCameraPropertySocketClient::sharedClient(),
                      VideoModeStartSocketClient::sharedClient(),
                      VideoModeStopSocketClient::sharedClient()) {}

MovieModeSwitch::MovieModeSwitch(QObject* parent, GetCameraPropertySocketClient& property,
                                 VideoModeStartSocketClient& start, VideoModeStopSocketClient& stop)
    : QObject(parent)
    , m_property(property)
    , m_start(start)
    , m_stop(stop) {}

void MovieModeSwitch::modeChanged(bool stopVideoMode) {
    // The run begins even when there is nothing to stop: that alone makes answers still out for an
    // earlier enter() or start() stale.
    const RunToken::Ticket run = m_runs.begin();
    if (!stopVideoMode)
        return;
    m_stop.videoModeStop(ThreadHop::toGuiThread(this).relay(
        run, [this](std::optional<QString>, OptionalError) { emit videoModeStopped(); }));
}

void MovieModeSwitch::enter(const QString& cameraModel) {
    if (!FeatureModeTable::readsMovieSwitch(cameraModel)) {
        start();
        return;
    }
    const RunToken::Ticket run = m_runs.begin();
    m_property.cameraPropertyWithRequestCMD(
        kSwitchProperty, ThreadHop::toGuiThread(this).relay(
                             run, [this](std::optional<PropertyModel> property, OptionalError) {
                                 // Only the exact text "photo" blocks the start. A failed read
                                 // leaves `property` empty and goes on to start(), so an
                                 // unreadable switch does not keep the user out.
                                 if (property && property->current() == QStringLiteral("photo"))
                                     emit wrongMode();
                                 else
                                     start();
                             }));
}

void MovieModeSwitch::start() {
    emit starting();
    // Replaces the run under which enter() read the switch, so of two quick starts only the later
    // one reports started() or startFailed().
    const RunToken::Ticket run = m_runs.begin();
    m_start.videoModeStart(ThreadHop::toGuiThread(this).relay(
        run, [this](std::optional<QString>, OptionalError error) {
            if (error)
                emit startFailed();
            else
                emit started();
        }));
}
