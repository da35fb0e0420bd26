/*
 * Drives a long exposure as a chain of camera requests in which each reply, or a pause after it,
 * triggers the next step. start() reads the shutter list, finds the two codes, selects bulb and
 * opens the exposure; end() closes it and restoreTime() selects the time entry again. m_codes is
 * filled at the start and must survive until that restore, which may come long after. m_state
 * decides what a press does, and run tickets tie replies and timers to their own run.
 */
#include "capture/TimeExposure.h"

#include "base/ThreadHop.h"
#include "link/commands/CameraSendCMDClient.h"
#include "link/commands/GetCameraPropertySocketClient.h"
#include "link/commands/SetCameraPropertySocketClient.h"

namespace {
constexpr long kShutterGet = 4003;
constexpr long kShutterSet = 5003;
constexpr long kBulbStart = 1032;
constexpr long kBulbStop = 1033;
} // namespace

TimeExposure::TimeExposure(QObject* parent, Clock& clock)
    : QObject(parent)
    , m_clock(clock) {}

TimeExposure::Codes TimeExposure::codesIn(const QStringList& choices) {
    Codes codes;
    for (const QString& entry : choices) {
        const QString lower = entry.trimmed().toLower();
        bool ok = false;
        // The number is the text before the first space: "37 Time" gives 37 and sets timeCode.
        // "1/60" or a bare "Bulb" does not parse and is skipped. If two entries match, the later
        // one wins.
        const long number = entry.trimmed().section(u' ', 0, 0).toLong(&ok);
        if (!ok)
            continue;
        if (lower.endsWith(u"time"))
            codes.timeCode = number;
        else if (lower.endsWith(u"bulb"))
            codes.bulbCode = number;
    }
    return codes;
}

bool TimeExposure::press() {
    switch (m_state) {
    case State::Idle:
        start();
        return true;
    case State::Exposing:
        end();
        return true;
    // A chain is under way here; a second one would mix its shutter changes with those still
    // pending.
    case State::Starting:
    case State::Ending:
        return false;
    }
    return false;
}

void TimeExposure::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void TimeExposure::start() {
    const RunToken::Ticket ticket = m_token.begin();
    setState(State::Starting);
    // Cleared first, so a failed read leaves both codes at -1 instead of those of an earlier
    // exposure.
    m_codes = {};
    // Each step's reply comes back through this hop, taken here on the GUI thread.
    const ThreadHop back = ThreadHop::toGuiThread(this);
    GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(
        kShutterGet,
        back.relay(ticket, [this, ticket, back](const std::optional<PropertyModel>& shutter,
                                                const OptionalError& error) {
            if (error || !shutter) {
                setState(State::Idle);
                emit failed();
                return;
            }
            m_codes = codesIn(shutter->choice());
            // Nothing has been changed on the camera yet, so this failure goes straight to Idle
            // without a restore.
            if (m_codes.timeCode < 0 || m_codes.bulbCode < 0) {
                setState(State::Idle);
                emit failed();
                return;
            }
            SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
                kShutterSet, m_codes.bulbCode,
                back.relay(ticket, [this, ticket, back](const std::optional<QString>&,
                                                        const OptionalError& setError) {
                    if (setError) {
                        // An error reply does not prove that the shutter kept its old entry, so
                        // the time entry is set again before the failure is reported.
                        m_clock.after(kSettleMs, this,
                                      [this, ticket] { restoreTime(ticket, State::Idle, true); });
                        return;
                    }
                    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(
                        kBulbStart, back.relay([this, ticket](const std::optional<QByteArray>&,
                                                              const OptionalError& openError) {
                            // The pause runs after a failed open as well, so the restore does not
                            // follow the camera's answer at once.
                            m_clock.after(kSettleMs, this,
                                          [this, ticket, failedOpen = bool(openError)] {
                                              // This reply was relayed without the ticket, so the
                                              // check is made here, after the pause, before any
                                              // state changes.
                                              if (!ticket.isCurrent())
                                                  return;
                                              if (failedOpen) {
                                                  restoreTime(ticket, State::Idle, true);
                                                  return;
                                              }
                                              setState(State::Exposing);
                                              emit exposureStarted();
                                          });
                        }));
                }));
        }));
}

void TimeExposure::end() {
    // Closing takes its own ticket, which both the timer below and the restore carry.
    const RunToken::Ticket ticket = m_token.begin();
    setState(State::Ending);
    // The reply's error is not looked at: the time entry must be restored whether or not the stop
    // was accepted.
    CameraSendCMDClient::sharedClient().cameraSendRequestCMD(
        kBulbStop, ThreadHop::toGuiThread(this).relay(
                       [this, ticket](const std::optional<QByteArray>&, const OptionalError&) {
                           m_clock.after(kSettleMs, this, [this, ticket] {
                               if (!ticket.isCurrent())
                                   return;
                               // Announced before the restore is sent. The state stays Ending, and
                               // timing() true, until the restore is answered.
                               emit exposureEnded();
                               restoreTime(ticket, State::Idle, false);
                           });
                       }));
}

void TimeExposure::restoreTime(RunToken::Ticket ticket, State after, bool fail) {
    SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
        kShutterSet, m_codes.timeCode,
        ThreadHop::toGuiThread(this).relay(
            ticket, [this, after, fail](const std::optional<QString>&, const OptionalError&) {
                // The state moves on even if the restore failed, otherwise presses would be
                // ignored for good. It changes before failed() is emitted, so a listener already
                // sees Idle.
                setState(after);
                if (fail)
                    emit failed();
            }));
}
