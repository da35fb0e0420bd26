/*
 * Runs a bracketing series as a chain of asynchronous camera requests under a small state machine.
 * start() copies what will be sent into m_series; shootNext() and shoot() then follow each other
 * through the replies until the positions run out, a stop is noticed or a request fails. Those
 * ends meet in finish(), which sends the camera's values back step by step before restored()
 * returns to Idle and reports the result. The ticket from m_runs travels with each request of the
 * series, while m_modeChanges belongs to the delayed reload. Menu choices reach BracketingMenus
 * only in Idle.
 */
#include "programs/BracketingProgram.h"

#include "link/commands/TakePhotographSocketClient.h"
#include "link/table/CommandNumbers.h"
#include "programs/BracketingLink.h"
#include "programs/ExposureControlRule.h"

using namespace BracketingRules;

using BracketingLink::kAutoIsoOn;
using BracketingLink::kManualIso;

namespace {

constexpr long kReleaseMode = 0;

// The lookup used until setTexts() supplies another; a key other than the shot counter is its own
// text. Each arg() call fills the lowest marker left, so 2 and 5 give "Shot 2 of %2" and then
// "Shot 2 of 5".
QString defaultText(const QString& key, const QStringList& args) {
    QString text = key == u"Time Lapse Number" ? QStringLiteral("Shot %1 of %2") : key;
    for (const QString& arg : args)
        text = text.arg(arg);
    return text;
}

} // namespace

BracketingProgram::BracketingProgram(QObject* parent, Clock& clock)
    : ShootingProgram(parent)
    , m_clock(clock)
    , m_texts(defaultText) {
    connect(&m_menus, &BracketingMenus::menusChanged, this, &BracketingProgram::menusChanged);
    // Idle comes before the signal is passed on, so a listener can select or press straight away.
    connect(&m_menus, &BracketingMenus::loaded, this, [this] {
        setState(State::Idle);
        Q_EMIT loaded();
    });
}

bool BracketingProgram::isRunning() const {
    return m_state == State::Running || m_state == State::Stopping || m_state == State::Restoring;
}

void BracketingProgram::setState(State state) {
    if (m_state == state)
        return;
    // The new state is stored before the signal goes out, so slots that ask for it see the value
    // they are told.
    m_state = state;
    Q_EMIT stateChanged(state);
    noteRunning();
}

// ---- The menus -----------------------------------------------------------

void BracketingProgram::shootingModeChanged() {
    if (!isRunning()) {
        m_menus.clear();
        setState(State::Loading);
    }
    // Beginning again outdates the earlier ticket: of three changes within the delay, only the
    // last timer reloads. A running series shoots on meanwhile and is stopped by reload() if it is
    // still going then.
    const RunToken::Ticket ticket = m_modeChanges.begin();
    m_clock.after(kModeChangeDelayMs, this, [this, ticket] {
        if (ticket.isCurrent())
            reload();
    });
}

void BracketingProgram::reload() {
    // This reload already covers a mode change still waiting out its delay, so that timer must not
    // cause a second one.
    m_modeChanges.cancel();
    if (isRunning()) {
        // The series keeps its own codes and indexes; it ends as cancelled
        // and the menus are read again once the camera is back.
        m_reloadAfterEnd = true;
        // Takes effect in Running only. In Stopping or Restoring the end is already on its way,
        // and the flag alone brings the reload.
        requestStop();
        return;
    }
    setState(m_menus.load() ? State::Loading : State::WrongMode);
}

void BracketingProgram::selectProperty(int position) {
    if (m_state == State::Idle)
        m_menus.selectProperty(position);
}

void BracketingProgram::selectStart(int position) {
    if (m_state == State::Idle)
        m_menus.selectStart(position);
}

void BracketingProgram::selectStep(int position) {
    if (m_state == State::Idle)
        m_menus.selectStep(position);
}

void BracketingProgram::selectShot(int position) {
    if (m_state == State::Idle)
        m_menus.selectShot(position);
}

void BracketingProgram::read(long code, const RunToken::Ticket& ticket,
                             std::function<void(std::optional<PropertyModel>)> then) {
    BracketingLink::read(m_home, code, ticket, std::move(then));
}

void BracketingProgram::send(long code, long index, const RunToken::Ticket& ticket,
                             std::function<void(OptionalError)> then) {
    BracketingLink::send(m_home, code, index, ticket, std::move(then));
}

// ---- The series ----------------------------------------------------------

void BracketingProgram::press() {
    if (m_state == State::Idle)
        start();
    else if (m_state == State::Running)
        requestStop();
}

void BracketingProgram::requestStop() {
    if (m_state == State::Running)
        setState(State::Stopping);
}

void BracketingProgram::start() {
    if (m_state != State::Idle)
        return;
    const QList<int> positions = plannedPositions();
    if (positions.isEmpty())
        return;
    const QString property = selectedPropertyName();
    const ValueList list = m_menus.valueList(property);
    // Built from defaults, so the shot count, own entry, automatic ISO index and restore error of
    // the last run cannot leak into this one.
    Series series;
    series.property = property;
    series.setCode = setCodeFor(property, m_menus.isNikon());
    series.nikonIso = m_menus.isNikon() && property == kIso;
    series.positions = positions;
    // Camera indexes and texts are worked out now, in shooting order, so the three lists run in
    // parallel and later steps need no menus. Positions must lie within the value list, as the
    // subscript does not check them.
    for (int position : positions) {
        series.indexes << cameraIndex(property, m_menus.isCanon(), list, position);
        series.texts << list.values[position].text;
    }
    if (const std::optional<Value> own = m_menus.leftOut(property)) {
        series.ownIndex = own->number;
        series.ownText = own->text;
    }
    series.end.planned = int(positions.size());
    m_series = series;
    const RunToken::Ticket ticket = m_runs.begin();
    setState(State::Running);
    Q_EMIT progressChanged();
    if (!m_series.nikonIso) {
        shootNext(ticket);
        return;
    }
    // The camera's automatic ISO setting has to be known before the first shot switches it off. A
    // stop pressed while waiting is noticed by shootNext(), which then ends the series with 0
    // shots done.
    read(CommandNumber::GetNikonAutoIso, ticket,
         [this, ticket](std::optional<PropertyModel> autoIso) {
             // An overtaken reload may still hold it off, and gives it
             // back while the series runs.
             if (BracketingLink::autoIsoIsOn(autoIso) || m_menus.holdsAutoIsoOffFoundOn())
                 m_series.autoIsoOn = kAutoIsoOn;
             shootNext(ticket);
         });
}

void BracketingProgram::shootNext(const RunToken::Ticket& ticket) {
    // Checked before the stop request: a stop pressed during the last shot still ends as
    // completed, since nothing is left to cancel.
    if (m_series.next >= m_series.positions.size()) {
        finish(ProgramEnd::Kind::Completed, QString(), ticket);
        return;
    }
    if (m_state == State::Stopping) {
        finish(ProgramEnd::Kind::Cancelled, QString(), ticket);
        return;
    }
    const auto number = int(m_series.next + 1);
    Q_EMIT progressChanged();
    Q_EMIT shotStarted(number, int(m_series.positions.size()), m_series.texts[m_series.next],
                       m_series.indexes[m_series.next]);
    if (!m_series.nikonIso) {
        shoot(ticket);
        return;
    }
    // Automatic ISO would override the value set; its reply does not matter.
    send(ExposureControlRule::kNikonAutoIsoSet, kManualIso, ticket,
         [this, ticket](OptionalError) { shoot(ticket); });
}

void BracketingProgram::shoot(const RunToken::Ticket& ticket) {
    // Prefix for a failure reason. next counts from 0, so a failure with next at 1 in a series of
    // 5 reads "Shot 2 of 5: " and the error.
    const QString shot =
        QStringLiteral("Shot %1 of %2: ").arg(m_series.next + 1).arg(m_series.positions.size());
    send(m_series.setCode, m_series.indexes[m_series.next], ticket,
         [this, ticket, shot](OptionalError error) {
             if (error) {
                 finish(ProgramEnd::Kind::Failed, shot + error->description, ticket);
                 return;
             }
             TakePhotographSocketClient::sharedClient().takePhotographWithMode(
                 kReleaseMode,
                 m_home.relay(ticket, [this, ticket, shot](const std::optional<QString>&,
                                                           const OptionalError& error) {
                     if (error) {
                         finish(ProgramEnd::Kind::Failed, shot + error->description, ticket);
                         return;
                     }
                     // Counted only once the release has been answered without error, so next is
                     // also the number of shots taken; a failure at the third shot leaves it at 2.
                     ++m_series.next;
                     shootNext(ticket);
                 }));
         });
}

// Common end of a series, also when no shot was taken. The front index is the start value because
// shotOrder() puts it first, and start() refuses an empty plan, so there is one to send.
void BracketingProgram::finish(ProgramEnd::Kind kind, const QString& reason,
                               const RunToken::Ticket& ticket) {
    m_series.end.kind = kind;
    m_series.end.reason = reason;
    m_series.end.done = int(m_series.next);
    setState(State::Restoring);
    // The replies of the restore are not judged: the end is already known.
    send(m_series.setCode, m_series.indexes.front(), ticket, [this, ticket](OptionalError error) {
        m_series.restoreError = error;
        // The order matters: the camera's own entry must follow the start value or be overwritten
        // by it, and automatic ISO comes last. Each step continues even after an error, so the
        // program does not stay in Restoring.
        putOwnBack(ticket, [this, ticket] { giveAutoIsoBack(ticket, [this] { restored(); }); });
    });
}

void BracketingProgram::putOwnBack(const RunToken::Ticket& ticket, const Step& then) {
    if (!m_series.ownIndex) {
        then();
        return;
    }
    send(m_series.setCode, *m_series.ownIndex, ticket, [this, then](OptionalError error) {
        m_series.ownPutBack = !error;
        // The first error is kept; a later one does not replace it.
        if (!m_series.restoreError)
            m_series.restoreError = error;
        then();
    });
}

void BracketingProgram::giveAutoIsoBack(const RunToken::Ticket& ticket, const Step& then) {
    if (!m_series.autoIsoOn) {
        then();
        return;
    }
    send(ExposureControlRule::kNikonAutoIsoSet, *m_series.autoIsoOn, ticket,
         [this, then](OptionalError error) {
             if (!m_series.restoreError)
                 m_series.restoreError = error;
             then();
         });
}

// Idle must be set before the reload below, because reload() only postpones itself again while
// isRunning() holds. The flag is cleared first so that one request gives one reload.
void BracketingProgram::restored() {
    m_runs.cancel();
    m_menus.seriesEnded(m_series.property, m_series.positions.front(), m_series.ownPutBack);
    setState(State::Idle);
    Q_EMIT progressChanged();
    Q_EMIT ended(m_series.end);
    if (m_reloadAfterEnd) {
        m_reloadAfterEnd = false;
        reload();
    }
}

// ---- Progress ------------------------------------------------------------

QString BracketingProgram::progressText() const {
    if (!isRunning())
        return QString();
    // After the last shot next equals the number of positions, so it is held back: during the
    // restore of 5 shots the text stays "Shot 5 of 5".
    const qsizetype shot = std::min(m_series.next, m_series.positions.size() - 1);
    return QStringLiteral("Shot %1 of %2").arg(shot + 1).arg(m_series.positions.size());
}

QString BracketingProgram::progressLines() const {
    if (!isRunning())
        return QString();
    const qsizetype shot = std::min(m_series.next, m_series.positions.size() - 1);
    const QString first =
        QStringLiteral("%1 %2").arg(m_texts(m_series.property, {}), m_series.texts.value(shot));
    const QString second =
        m_texts(QStringLiteral("Time Lapse Number"),
                {QString::number(shot + 1), QString::number(m_series.positions.size())});
    return first + QLatin1Char('\n') + second;
}
