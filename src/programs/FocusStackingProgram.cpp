/*
 * Runs a series of pictures with a focus drive between them as a chain of replies and timed
 * pauses. start() checks the values, resets the counters and, where the camera allows it, starts
 * live view. nextStep() then decides between pictures whether to go on or end, while drive() and
 * takePicture() do the work and lead back to it. One run ticket travels along the chain and ties
 * each reply and pause to its series. Completion, cancellation and failure all leave through
 * finish(), which ends live view before reporting the result.
 */
#include "programs/FocusStackingProgram.h"

#include "base/ZUNODefaults.h"
#include "capture/LiveViewLayout.h"
#include "capture/ManualFocusRule.h"
#include "link/commands/EndLiveViewSocketClient.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "link/commands/StartLiveViewSocketClient.h"
#include "link/commands/TakePhotographSocketClient.h"
#include "link/table/CameraConfigModel.h"
#include "link/table/CommandNumbers.h"

#include <cstdlib>

namespace {

constexpr long kPictureMode = 0;

} // namespace

const QStringList& FocusStackingProgram::stepTexts() {
    static const QStringList kSteps = {QStringLiteral("+3"), QStringLiteral("+2"),
                                       QStringLiteral("+1"), QStringLiteral("-1"),
                                       QStringLiteral("-2"), QStringLiteral("-3")};
    return kSteps;
}

// The list is checked first because toInt() alone would also accept texts such as "+5" or "3". It
// reads the leading plus sign, so "+2" gives 2.
std::optional<int> FocusStackingProgram::parseStep(const QString& text) {
    if (!stepTexts().contains(text))
        return std::nullopt;
    return text.toInt();
}

int FocusStackingProgram::driveIndex(int step) {
    return int(driveValue(step, false));
}

// Step -2 is passed on as nearer with size 1, step +3 as farther with size 2. Zero would give size
// -1; start() refuses it.
long FocusStackingProgram::driveValue(int step, bool nikon) {
    // The manual-focus buttons' rule: size |a| - 1, nearer below zero.
    return ManualFocusRule::driveIndex(step < 0, std::abs(step) - 1, nikon);
}

// The model name matters only on Nikon; with `nikon` false the answer is true for any model.
bool FocusStackingProgram::startsLiveView(const QString& model, bool nikon) {
    // The same bodies that leave live view to take a single picture.
    return !(nikon && LiveViewLayout::needStopLiveViewForCapture(model, false));
}

FocusStackingProgram::FocusStackingProgram(Clock& clock, QObject* parent)
    : ShootingProgram(parent)
    , m_clock(clock) {}

// Refused values return before a new ticket is taken, so a running series keeps its own. The state
// leaves Idle before the first request, which makes a second start() fail from then on.
bool FocusStackingProgram::start(int shots, int step) {
    if (isRunning() || shots < kMinShots || shots > kMaxShots || step == 0 || step < -3 || step > 3)
        return false;
    const RunToken::Ticket ticket = m_runs.begin();
    m_planned = shots;
    m_step = step;
    m_nikon = CameraConfigModel::isNikon();
    m_currentShoot = 0;
    m_taken = 0;
    m_stopRequested = false;
    m_liveViewEndError.reset();
    if (!startsLiveView(ZUNODefaults::cameraModel(), m_nikon)) {
        setState(State::Shooting);
        nextStep(ticket);
        return true;
    }
    setState(State::StartingLiveView);
    // The reply is not examined: a camera already in live view may refuse.
    StartLiveViewSocketClient::sharedClient().startLiveView(
        m_home.relay(ticket, [this, ticket](const std::optional<QString>&, const OptionalError&) {
            nextStep(ticket);
        }));
    return true;
}

// Only nextStep() acts on the flag. Asked for in the pause after picture 2 of 5, the series ends
// with 2 taken; asked for during the drive to picture 3, it ends with 3. While live view is
// starting, it ends with none.
void FocusStackingProgram::requestStop() {
    if (!isRunning() || m_state == State::Finishing || m_stopRequested)
        return;
    m_stopRequested = true;
    Q_EMIT progressChanged();
}

QString FocusStackingProgram::progressText() const {
    if (!isRunning())
        return {};
    return QStringLiteral("Shot %1 of %2").arg(m_currentShoot).arg(m_planned);
}

// Setting the same state again is silent, as when takePicture() follows a start without live view.
// The new state is stored before the signal, so slots already see it.
void FocusStackingProgram::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
    noteRunning();
}

// With 3 pictures planned, the calls find the counter at 0, 1 and 2 and lead to a picture, a drive
// and a drive; the fourth finds 3 and completes the series.
void FocusStackingProgram::nextStep(const RunToken::Ticket& ticket) {
    // All pictures taken is a completed series, even with a stop asked for.
    if (m_currentShoot >= m_planned) {
        finish(ticket, ProgramEnd::Kind::Completed, {});
        return;
    }
    if (m_stopRequested) {
        finish(ticket, ProgramEnd::Kind::Cancelled, {});
        return;
    }
    // Noted before the counter moves on: the first picture is taken at the present focus, without
    // a drive. The counter names the picture under way, while m_taken follows only on success.
    const bool first = m_currentShoot == 0;
    ++m_currentShoot;
    Q_EMIT progressChanged();
    if (first)
        takePicture(ticket);
    else
        drive(ticket, m_currentShoot);
}

// `picture` serves the error text only. If the drive fails, its picture is never requested and
// m_taken stays one lower.
void FocusStackingProgram::drive(const RunToken::Ticket& ticket, int picture) {
    setState(State::Driving);
    SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
        CommandNumber::ManualFocusDrive, driveValue(m_step, m_nikon),
        m_home.relay(ticket, [this, ticket, picture](const std::optional<QString>&,
                                                     const OptionalError& error) {
            if (error) {
                finish(ticket, ProgramEnd::Kind::Failed,
                       QStringLiteral("Focus drive before picture %1: %2")
                           .arg(picture)
                           .arg(error->text()));
                return;
            }
            // A drive that was answered is followed by its picture, even
            // with a stop asked for meanwhile.
            setState(State::Waiting);
            // The timer's callback does not pass through m_home, so it checks the ticket itself
            // before going on.
            m_clock.after(kAfterDriveMs, this, [this, ticket] {
                if (ticket.isCurrent())
                    takePicture(ticket);
            });
        }));
}

void FocusStackingProgram::takePicture(const RunToken::Ticket& ticket) {
    setState(State::Shooting);
    const int picture = m_currentShoot;
    TakePhotographSocketClient::sharedClient().takePhotographWithMode(
        kPictureMode, m_home.relay(ticket, [this, ticket, picture](const std::optional<QString>&,
                                                                   const OptionalError& error) {
            if (error) {
                finish(ticket, ProgramEnd::Kind::Failed,
                       QStringLiteral("Picture %1 of %2: %3")
                           .arg(picture)
                           .arg(m_planned)
                           .arg(error->text()));
                return;
            }
            // Counted only after a reply without an error: if picture 3 fails, the result reports
            // 2 taken.
            m_taken = picture;
            Q_EMIT pictureTaken(picture, m_planned);
            // The camera writes the picture before the focus moves.
            setState(State::Waiting);
            // This pause follows the last picture too, so live view is not ended until it has
            // passed.
            m_clock.after(kAfterPictureMs, this, [this, ticket] {
                if (ticket.isCurrent())
                    nextStep(ticket);
            });
        }));
}

// The result is fixed here but told only after the reply to the live-view end. Until then the
// state is Finishing, in which start() is refused and requestStop() ignored.
void FocusStackingProgram::finish(const RunToken::Ticket& ticket, ProgramEnd::Kind kind,
                                  const QString& reason) {
    setState(State::Finishing);
    const ProgramEnd end{kind, reason, m_taken, m_planned};
    // Live view is ended after every series, failed ones included.
    EndLiveViewSocketClient::sharedClient().endLiveView(m_home.relay(
        ticket, [this, told = end](const std::optional<QString>&, const OptionalError& error) {
            // A captured copy is const inside the lambda, so the reason is extended on a second
            // copy.
            ProgramEnd end = told;
            m_liveViewEndError = error;
            // Only the reason changes, not the kind: a completed series stays completed with this
            // text added, and a failed one keeps its own reason in front, joined by "; ".
            if (error) {
                const QString left =
                    QStringLiteral("Live view could not be ended: %1").arg(error->text());
                end.reason = end.reason.isEmpty() ? left : end.reason + QStringLiteral("; ") + left;
            }
            // The ticket and counters are cleared before Idle is announced, because a slot on
            // stateChanged may call start() and a later reset would wipe the new series.
            m_runs.cancel();
            m_currentShoot = 0;
            m_stopRequested = false;
            setState(State::Idle);
            Q_EMIT progressChanged();
            Q_EMIT ended(end);
        }));
}
