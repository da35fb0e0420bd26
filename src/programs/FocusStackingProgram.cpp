#include "programs/FocusStackingProgram.h"

#include "base/ThreadHop.h"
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

QString describe(const ZunoError& error) {
    return error.description.isEmpty() ? QStringLiteral("error %1").arg(error.code)
                                       : error.description;
}

} // namespace

const QStringList& FocusStackingProgram::stepTexts() {
    static const QStringList kSteps = {QStringLiteral("+3"), QStringLiteral("+2"),
                                       QStringLiteral("+1"), QStringLiteral("-1"),
                                       QStringLiteral("-2"), QStringLiteral("-3")};
    return kSteps;
}

std::optional<int> FocusStackingProgram::parseStep(const QString& text) {
    if (!stepTexts().contains(text))
        return std::nullopt;
    return text.toInt();
}

int FocusStackingProgram::driveIndex(int step) {
    return step < 0 ? -step - 1 : step + 3;
}

long FocusStackingProgram::driveValue(int step, bool nikon) {
    // The manual-focus buttons' rule: size |a| - 1, nearer below zero.
    return ManualFocusRule::driveIndex(step < 0, std::abs(step) - 1, nikon);
}

bool FocusStackingProgram::startsLiveView(const QString& model, bool nikon) {
    // The same bodies that leave live view to take a single picture.
    return !(nikon && LiveViewLayout::needStopLiveViewForCapture(model, false));
}

FocusStackingProgram::FocusStackingProgram(ProgramClock& clock, QObject* parent)
    : ShootingProgram(parent)
    , m_clock(clock) {}

FocusStackingProgram::~FocusStackingProgram() {
    m_runs.cancel();
}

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
        Q_EMIT runningChanged(true);
        nextStep(ticket);
        return true;
    }
    setState(State::StartingLiveView);
    Q_EMIT runningChanged(true);
    const ThreadHop back = ThreadHop::toThreadOf(this);
    // The reply is not examined: a camera already in live view may refuse.
    StartLiveViewSocketClient::sharedClient().startLiveView(
        [this, back, ticket](std::optional<QString>, OptionalError) {
            back.post([this, ticket] {
                if (ticket.isCurrent())
                    nextStep(ticket);
            });
        });
    return true;
}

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

void FocusStackingProgram::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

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
    const bool first = m_currentShoot == 0;
    ++m_currentShoot;
    Q_EMIT progressChanged();
    if (first)
        takePicture(ticket);
    else
        drive(ticket, m_currentShoot);
}

void FocusStackingProgram::drive(const RunToken::Ticket& ticket, int picture) {
    setState(State::Driving);
    const ThreadHop back = ThreadHop::toThreadOf(this);
    SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
        CommandNumber::ManualFocusDrive, driveValue(m_step, m_nikon),
        [this, back, ticket, picture](std::optional<QString>, OptionalError error) {
            back.post([this, ticket, picture, error] {
                if (!ticket.isCurrent())
                    return;
                if (error) {
                    finish(ticket, ProgramEnd::Kind::Failed,
                           QStringLiteral("Focus drive before picture %1: %2")
                               .arg(picture)
                               .arg(describe(*error)));
                    return;
                }
                // A drive that was answered is followed by its picture, even
                // with a stop asked for meanwhile.
                setState(State::Waiting);
                m_clock.after(kAfterDriveMs, this, [this, ticket] {
                    if (ticket.isCurrent())
                        takePicture(ticket);
                });
            });
        });
}

void FocusStackingProgram::takePicture(const RunToken::Ticket& ticket) {
    setState(State::Shooting);
    const int picture = m_currentShoot;
    const ThreadHop back = ThreadHop::toThreadOf(this);
    TakePhotographSocketClient::sharedClient().takePhotographWithMode(
        kPictureMode, [this, back, ticket, picture](std::optional<QString>, OptionalError error) {
            back.post([this, ticket, picture, error] {
                if (!ticket.isCurrent())
                    return;
                if (error) {
                    finish(ticket, ProgramEnd::Kind::Failed,
                           QStringLiteral("Picture %1 of %2: %3")
                               .arg(picture)
                               .arg(m_planned)
                               .arg(describe(*error)));
                    return;
                }
                m_taken = picture;
                Q_EMIT pictureTaken(picture, m_planned);
                // The camera writes the picture before the focus moves.
                setState(State::Waiting);
                m_clock.after(kAfterPictureMs, this, [this, ticket] {
                    if (ticket.isCurrent())
                        nextStep(ticket);
                });
            });
        });
}

void FocusStackingProgram::finish(const RunToken::Ticket& ticket, ProgramEnd::Kind kind,
                                  const QString& reason) {
    setState(State::Finishing);
    const ProgramEnd end{kind, reason, m_taken, m_planned};
    const ThreadHop back = ThreadHop::toThreadOf(this);
    // Live view is ended after every series, failed ones included.
    EndLiveViewSocketClient::sharedClient().endLiveView(
        [this, back, ticket, end](std::optional<QString>, OptionalError error) {
            back.post([this, ticket, end = end, error]() mutable {
                if (!ticket.isCurrent())
                    return;
                m_liveViewEndError = error;
                if (error) {
                    const QString left =
                        QStringLiteral("Live view could not be ended: %1").arg(describe(*error));
                    end.reason =
                        end.reason.isEmpty() ? left : end.reason + QStringLiteral("; ") + left;
                }
                m_runs.cancel();
                m_currentShoot = 0;
                m_stopRequested = false;
                setState(State::Idle);
                Q_EMIT runningChanged(false);
                Q_EMIT progressChanged();
                Q_EMIT ended(end);
            });
        });
}
