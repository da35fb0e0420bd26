/*
 * Reads the status bar's values from the camera as a chain of steps: run fetches one, stepDone
 * stores its text and picks the next, and finish publishes the results and starts a queued
 * refresh. Replies are brought to the GUI thread and checked against the run's ticket there, so
 * the readouts change on one thread only. A watchdog ends a run whose step stays silent. Refreshes
 * can be asked for directly, by a periodic timer or, after a delay, by property notifications.
 */
#include "programs/ReadoutRefresh.h"

#include "base/NotificationCenter.h"
#include "base/ThreadHop.h"
#include "base/ZUNOGlobal.h"
#include "link/commands/CameraApertureSocketClient.h"
#include "link/commands/CameraBetteryLevelSocketClient.h"
#include "link/commands/CameraCanonISOSocketClient.h"
#include "link/commands/CameraExposureCompensationSocketClient.h"
#include "link/commands/CameraNikonAutoISOSocketClient.h"
#include "link/commands/CameraNikonISOSocketClient.h"
#include "link/commands/CameraShutterSpeedSocketClient.h"
#include "link/runner/BaseSocketClient.h"
#include "link/table/CameraConfigModel.h"
#include "programs/ReadoutTexts.h"

// The limit lies 5000 ms above the link's own silence timeout, so the link has time to report its
// error before the watchdog gives the step up.
ReadoutRefresh::ReadoutRefresh(QObject* parent, Clock& clock)
    : QObject(parent)
    , m_fetch(linkFetch())
    , m_silenceLimitMs(BaseSocketClient::kDefaultSilenceTimeoutMs + 5000)
    , m_clock(clock) {
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { finish(false); });
    connect(&m_period, &QTimer::timeout, this, &ReadoutRefresh::refresh);
}

// Stopping first drops the earlier connections and any waiting refresh, so a repeated call does
// not double them. Nothing is read at once: the first periodic refresh comes after a full period.
void ReadoutRefresh::startFollowing(int periodMs, int delayMs) {
    stopFollowing();
    m_period.start(periodMs);
    // Posted off the GUI thread too: the context makes the call queued.
    const auto later = [this, delayMs] {
        if (m_delayPending)
            return; // the refresh already waiting reads this change too
        m_delayPending = true;
        // The delay runs from the first change and is not extended by later ones. With 1000 ms,
        // changes at 0, 300 and 900 ms give one refresh at 1000 ms.
        m_clock.after(delayMs, this, [this, delayed = m_delayed.begin()] {
            if (!delayed.isCurrent())
                return;
            // Cleared before the refresh, so a change arriving while it runs schedules another
            // one.
            m_delayPending = false;
            refresh();
        });
    };
    m_propertyRefresh = connect(NotificationCenter::sharedInstance(),
                                &NotificationCenter::NotificationPropertyRefresh, this, later);
    m_valueChanged = connect(NotificationCenter::sharedInstance(),
                             &NotificationCenter::ZUNOPropertyValueChanged, this, later);
}

// Ends only the triggers; a refresh already running goes on to its end. On the first call the
// connections are still empty handles, for which disconnect just returns false.
void ReadoutRefresh::stopFollowing() {
    m_period.stop();
    disconnect(m_propertyRefresh);
    disconnect(m_valueChanged);
    m_delayed.cancel();
    // The cancelled callback returns before clearing this flag, so it must be cleared here. Left
    // set, it would make every later change look as if a refresh were already waiting.
    m_delayPending = false;
}

ReadoutRefresh::Fetch ReadoutRefresh::linkFetch() {
    return [](Step step, Completion<PropertyModel> done) {
        switch (step) {
        case Step::ShutterSpeed:
            CameraShutterSpeedSocketClient::sharedClient().cameraShutterSpeed(std::move(done));
            break;
        case Step::Aperture:
            CameraApertureSocketClient::sharedClient().cameraAperture(std::move(done));
            break;
        case Step::CanonIso:
            CameraCanonISOSocketClient::sharedClient().cameraCanonISO(std::move(done));
            break;
        case Step::NikonAutoIso:
            CameraNikonAutoISOSocketClient::sharedClient().cameraNikonAutoISO(std::move(done));
            break;
        case Step::NikonIso:
            CameraNikonISOSocketClient::sharedClient().cameraNikonISO(std::move(done));
            break;
        case Step::Compensation:
            CameraExposureCompensationSocketClient::sharedClient().cameraExposureCompensation(
                std::move(done));
            break;
        case Step::Battery:
            CameraBetteryLevelSocketClient::sharedClient().cameraBetteryLevel(std::move(done));
            break;
        }
    };
}

// The repeat is a flag, not a count: three calls during a run lead to one further run. That run is
// needed because steps already read may have missed the latest change.
void ReadoutRefresh::refresh() {
    if (m_refreshing) {
        m_again = true;
        return;
    }
    m_refreshing = true;
    m_failure.reset();
    run(Step::ShutterSpeed, m_runs.begin());
}

// Only the displayed texts and the picture change; the numeric battery level and the values in
// ZUNOGlobal stay as they were.
void ReadoutRefresh::showDisconnected() {
    const QString na = QString::fromLatin1(ReadoutTexts::kNotAvailable);
    m_readouts.shutterSpeed = na;
    m_readouts.aperture = na;
    m_readouts.iso = na;
    m_readouts.exposureCompensation = na;
    m_readouts.batteryPicture = QString::fromLatin1(ReadoutTexts::kEmptyBattery);
    Q_EMIT readoutsChanged();
}

void ReadoutRefresh::run(Step step, const RunToken::Ticket& ticket) {
    // Restarted for each step, so the limit applies to a single reply and not to the whole
    // refresh.
    m_watchdog.start(m_silenceLimitMs);
    const ThreadHop toGui = ThreadHop::toGuiThread(this);
    m_fetch(step,
            [this, toGui, ticket, step](std::optional<PropertyModel> reply, OptionalError error) {
                toGui.post([this, ticket, step, reply, error] {
                    // Checked after the hop, on the GUI thread: the run may have been given up
                    // while the reply was waiting in the queue.
                    if (ticket.isCurrent())
                        stepDone(step, reply, error);
                });
            });
}

void ReadoutRefresh::stepDone(Step step, std::optional<PropertyModel> reply, OptionalError error) {
    // An error discards any reply that came with it, so the text functions below see either a good
    // reply or nothing.
    const ReadoutTexts::Reply r = error ? std::nullopt : reply;
    // Keeps the first real failure of the run; later ones do not replace it, and the chain
    // continues with the next step either way.
    if (error && !error->isTableMiss() && !m_failure)
        m_failure = error;
    const bool nikon = CameraConfigModel::isNikon();
    // The caller has just found this run's ticket current, so the next step carries on under the
    // same one.
    const RunToken::Ticket ticket = m_runs.current();
    std::optional<Step> next;
    switch (step) {
    case Step::ShutterSpeed:
        m_readouts.shutterSpeed = ReadoutTexts::shutterSpeed(r);
        next = Step::Aperture;
        break;
    case Step::Aperture:
        m_readouts.aperture = ReadoutTexts::aperture(r, nikon);
        next = nikon ? Step::NikonAutoIso : Step::CanonIso;
        break;
    // Both brands' ISO steps meet here and continue with the compensation.
    case Step::CanonIso:
    case Step::NikonIso:
        m_readouts.iso = ReadoutTexts::iso(r);
        next = Step::Compensation;
        break;
    case Step::NikonAutoIso:
        // A text here settles the ISO readout and skips the NikonIso step. Without one, the
        // readout keeps its old value until NikonIso replaces it.
        if (const std::optional<QString> text = ReadoutTexts::nikonAutoIso(r, m_autoText)) {
            m_readouts.iso = *text;
            next = Step::Compensation;
        } else {
            next = Step::NikonIso;
        }
        break;
    case Step::Compensation:
        // Without a text, the previous compensation stays on display; N/A is used only when there
        // has been none yet.
        if (const std::optional<QString> text = ReadoutTexts::exposureCompensation(r))
            m_readouts.exposureCompensation = *text;
        else if (m_readouts.exposureCompensation.isEmpty())
            m_readouts.exposureCompensation = QString::fromLatin1(ReadoutTexts::kNotAvailable);
        next = Step::Battery;
        break;
    case Step::Battery:
        // A missing reply shows the empty battery but keeps the last level. A reply that yields no
        // battery state changes neither picture nor level.
        if (!r) {
            m_readouts.batteryPicture = QString::fromLatin1(ReadoutTexts::kEmptyBattery);
        } else if (const auto battery = ReadoutTexts::battery(r->current())) {
            m_readouts.batteryPicture = battery->picture;
            m_readouts.batteryLevel = battery->level;
            ZUNOGlobal::sharedInstance().setBetteryLevel(battery->level);
        }
        break;
    }
    // Emitted after each step, so listeners see new values mixed with those of the previous
    // refresh until the run ends.
    Q_EMIT readoutsChanged();
    if (next)
        run(*next, ticket);
    else
        finish(true);
}

// Ends a run, whether complete or given up. The texts are published in both cases; after a
// give-up, steps not reached contribute their earlier values.
void ReadoutRefresh::finish(bool completed) {
    m_watchdog.stop();
    m_runs.cancel(); // a late reply of a given-up step changes nothing
    // Cleared before refreshEnded, so a slot that calls refresh starts a new run instead of
    // queuing one.
    m_refreshing = false;
    ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    global.setShutterSpeed(m_readouts.shutterSpeed);
    global.setAperture(ReadoutTexts::afterLast(m_readouts.aperture, QStringLiteral("F")));
    global.setISO(ReadoutTexts::afterLast(m_readouts.iso, QStringLiteral("ISO")));
    global.setExposureCompensation(
        ReadoutTexts::afterLast(m_readouts.exposureCompensation, QStringLiteral("EV")));
    Q_EMIT refreshEnded(completed);
    if (m_again) {
        // Reset before the call, so the queued refresh runs once and does not repeat itself
        // endlessly.
        m_again = false;
        refresh();
    }
}
