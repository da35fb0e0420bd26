#include "programs/BracketingProgram.h"

#include "base/ZUNOGlobal.h"
#include "link/commands/GetCameraPropertySocketClient.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "link/commands/TakePhotographSocketClient.h"
#include "link/table/CameraConfigModel.h"
#include "link/table/CommandNumbers.h"
#include "programs/ExposureControlRule.h"

using namespace BracketingRules;

namespace {

// 50041: index 0 switches automatic ISO on, 1 off (manual ISO).
constexpr long kAutoIsoOn = 0;
constexpr long kManualIso = 1;
constexpr long kReleaseMode = 0;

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
    , m_texts(defaultText) {}

bool BracketingProgram::isRunning() const {
    return m_state == State::Running || m_state == State::Stopping || m_state == State::Restoring;
}

void BracketingProgram::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
    noteRunning();
}

QStringList BracketingProgram::startValues() const {
    return m_lists.value(selectedPropertyName()).texts();
}

// ---- Loading -------------------------------------------------------------

void BracketingProgram::clearMenus() {
    m_properties.clear();
    m_lists.clear();
    m_current.clear();
    m_leftOut.clear();
    m_outside.clear();
    m_stepLabels.clear();
    m_shotLabels.clear();
    m_selectedProperty = 0;
    m_selectedStart = -1;
    m_selectedStep = 0;
    m_selectedShot = 0;
    Q_EMIT menusChanged();
}

void BracketingProgram::shootingModeChanged() {
    if (!isRunning()) {
        m_loads.cancel();
        clearMenus();
        setState(State::Loading);
    }
    const RunToken::Ticket ticket = m_modeChanges.begin();
    m_clock.after(kModeChangeDelayMs, this, [this, ticket] {
        if (ticket.isCurrent())
            reload();
    });
}

void BracketingProgram::reload() {
    m_modeChanges.cancel();
    if (isRunning()) {
        // The series keeps its own codes and indexes; it ends as cancelled
        // and the menus are read again once the camera is back.
        m_reloadAfterEnd = true;
        requestStop();
        return;
    }
    const RunToken::Ticket ticket = m_loads.begin();
    ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    global.initHdrVlidePropertys(global.shootingModeHDR());
    m_nikon = CameraConfigModel::isNikon();
    m_canon = CameraConfigModel::isCanon();
    clearMenus();
    const QStringList properties = global.hdrValidPropertys().value_or(QStringList());
    if (properties.isEmpty()) {
        setState(State::WrongMode);
        return;
    }
    m_properties = properties;
    setState(State::Loading);
    readNext(0, ticket);
}

void BracketingProgram::read(long code, const RunToken::Ticket& ticket,
                             std::function<void(std::optional<PropertyModel>)> then) {
    GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(
        code, m_home.relay(ticket, [then](const std::optional<PropertyModel>& reply,
                                          const OptionalError& error) {
            then(error ? std::nullopt : reply);
        }));
}

void BracketingProgram::send(long code, long index, const RunToken::Ticket& ticket,
                             std::function<void(OptionalError)> then) {
    SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
        code, index,
        m_home.relay(ticket, [then](const std::optional<QString>&, const OptionalError& error) {
            then(error);
        }));
}

bool BracketingProgram::autoIsoIsOn(const std::optional<PropertyModel>& reply) {
    return reply && reply->current().trimmed().toLower() == u"on";
}

void BracketingProgram::holdAutoIsoOff(bool foundOn) {
    // While another reading holds it off, "off" is our own doing.
    m_autoIsoFoundOn = (m_autoIsoHolds > 0 && m_autoIsoFoundOn) || foundOn;
    ++m_autoIsoHolds;
}

void BracketingProgram::releaseAutoIso(const Step& then) {
    if (--m_autoIsoHolds > 0 || !m_autoIsoFoundOn) {
        then();
        return;
    }
    m_autoIsoFoundOn = false;
    send(ExposureControlRule::kNikonAutoIsoSet, kAutoIsoOn, RunToken::unbound(),
         [then](OptionalError) { then(); });
}

void BracketingProgram::stored(const QString& property, const std::optional<PropertyModel>& reply) {
    const ValueList list = valuesFor(property, reply.value_or(PropertyModel()), m_canon);
    m_lists.insert(property, list);
    const QString current = reply ? reply->current() : QString();
    const std::optional<int> position = BracketingRules::currentPosition(list.texts(), current);
    // A value the list leaves out ("bulb", automatic ISO) starts in the middle,
    // where a series of several shots fits.
    m_current.insert(property, position.value_or(int(list.values.size()) / 2));
    if (!position && !current.isEmpty() && !list.values.isEmpty())
        m_outside.insert(property, current);
    else
        m_outside.remove(property);
    const std::optional<Value> leftOut =
        reply ? leftOutCurrent(property, m_canon, reply->choice(), list, reply->current())
              : std::nullopt;
    if (leftOut)
        m_leftOut.insert(property, *leftOut);
    else
        m_leftOut.remove(property);
}

void BracketingProgram::readNext(int i, const RunToken::Ticket& ticket) {
    if (i >= m_properties.size()) {
        loadDone();
        return;
    }
    const QString property = m_properties[i];
    const auto storeThenNext = [this, property, i, ticket](std::optional<PropertyModel> reply) {
        stored(property, reply);
        readNext(i + 1, ticket);
    };
    if (property == kIso && m_nikon) {
        // Whether automatic ISO is on comes first: switching it off to read
        // the ISO list must not leave it off, also when a newer reload
        // overtakes this one, so these steps run to their end.
        read(CommandNumber::GetNikonAutoIso, ticket,
             [this, ticket, storeThenNext](std::optional<PropertyModel> autoIso) {
                 holdAutoIsoOff(autoIsoIsOn(autoIso));
                 send(ExposureControlRule::kNikonAutoIsoSet, kManualIso, RunToken::unbound(),
                      [this, ticket, storeThenNext](OptionalError) {
                          read(CommandNumber::GetNikonIso, RunToken::unbound(),
                               [this, ticket, storeThenNext](std::optional<PropertyModel> iso) {
                                   releaseAutoIso([ticket, storeThenNext, iso] {
                                       if (ticket.isCurrent())
                                           storeThenNext(iso);
                                   });
                               });
                      });
             });
    } else {
        read(getCodeFor(property), ticket, storeThenNext);
    }
}

void BracketingProgram::loadDone() {
    m_selectedProperty = preselectedProperty(m_properties);
    m_selectedStep = 0;
    m_selectedShot = 0;
    m_stepLabels.clear();
    buildMenus();
    setState(State::Idle);
    Q_EMIT loaded();
}

// ---- Menus ---------------------------------------------------------------

void BracketingProgram::buildMenus() {
    buildStart();
    buildSteps();
    buildShots();
    Q_EMIT menusChanged();
}

void BracketingProgram::buildStart() {
    const QString property = selectedPropertyName();
    if (m_lists.contains(property))
        m_selectedStart =
            m_lists.value(property).values.isEmpty() ? -1 : m_current.value(property, 0);
}

void BracketingProgram::buildSteps() {
    const auto oldCount = int(m_stepLabels.size());
    m_stepLabels = BracketingRules::stepLabels(granularity(selectedPropertyName(), startValues()));
    const auto newCount = int(m_stepLabels.size());
    if (oldCount == 0 || m_selectedStep == -1 || newCount == 0)
        m_selectedStep = 0;
    else if (oldCount != newCount)
        m_selectedStep = convertStep(oldCount, newCount, m_selectedStep);
}

void BracketingProgram::buildShots() {
    m_shotLabels = BracketingRules::shotLabels(int(startValues().size()), m_selectedStart,
                                               m_selectedStep, int(m_stepLabels.size()));
    if (m_selectedShot >= m_shotLabels.size())
        m_selectedShot = int(m_shotLabels.size()) - 1;
    if (m_selectedShot < 0)
        m_selectedShot = 0;
}

void BracketingProgram::selectProperty(int position) {
    if (m_state != State::Idle || position < 0 || position >= m_properties.size())
        return;
    m_selectedProperty = position;
    buildMenus();
}

void BracketingProgram::selectStart(int position) {
    if (m_state != State::Idle || position < 0 || position >= startValues().size())
        return;
    m_selectedStart = position;
    m_outside.remove(selectedPropertyName());
    buildShots();
    Q_EMIT menusChanged();
}

void BracketingProgram::selectStep(int position) {
    if (m_state != State::Idle || position < 0 || position >= m_stepLabels.size())
        return;
    m_selectedStep = position;
    buildShots();
    Q_EMIT menusChanged();
}

void BracketingProgram::selectShot(int position) {
    if (m_state != State::Idle || position < 0 || position >= m_shotLabels.size())
        return;
    m_selectedShot = position;
    Q_EMIT menusChanged();
}

QList<int> BracketingProgram::plannedPositions() const {
    const auto count = int(startValues().size());
    if (m_selectedStart < 0 || m_selectedStart >= count)
        return {};
    const QList<int> order =
        shotOrder(m_selectedStart, m_stepLabels.isEmpty() ? 0 : m_selectedStep, m_selectedShot);
    for (int position : order)
        if (position < 0 || position >= count)
            return {};
    return order;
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
    const ValueList list = m_lists.value(property);
    Series series;
    series.property = property;
    series.setCode = setCodeFor(property, m_nikon);
    series.nikonIso = m_nikon && property == kIso;
    series.positions = positions;
    for (int position : positions) {
        series.indexes << cameraIndex(property, m_canon, list, position);
        series.texts << list.values[position].text;
    }
    if (m_leftOut.contains(property)) {
        series.ownIndex = m_leftOut.value(property).number;
        series.ownText = m_leftOut.value(property).text;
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
    read(CommandNumber::GetNikonAutoIso, ticket,
         [this, ticket](std::optional<PropertyModel> autoIso) {
             // An overtaken reload may still hold it off, and gives it
             // back while the series runs.
             if (autoIsoIsOn(autoIso) || (m_autoIsoHolds > 0 && m_autoIsoFoundOn))
                 m_series.autoIsoOn = kAutoIsoOn;
             shootNext(ticket);
         });
}

void BracketingProgram::shootNext(const RunToken::Ticket& ticket) {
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
                     ++m_series.next;
                     shootNext(ticket);
                 }));
         });
}

void BracketingProgram::finish(ProgramEnd::Kind kind, const QString& reason,
                               const RunToken::Ticket& ticket) {
    m_series.end.kind = kind;
    m_series.end.reason = reason;
    m_series.end.done = int(m_series.next);
    setState(State::Restoring);
    // The replies of the restore are not judged: the end is already known.
    send(m_series.setCode, m_series.indexes.front(), ticket, [this, ticket](OptionalError error) {
        m_series.restoreError = error;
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

void BracketingProgram::restored() {
    m_runs.cancel();
    if (m_lists.contains(m_series.property))
        m_current.insert(m_series.property, m_series.positions.front());
    m_outside.remove(m_series.property);
    // The camera stayed on the start value: nothing of its own to put back.
    if (m_series.ownIndex && !m_series.ownPutBack)
        m_leftOut.remove(m_series.property);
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
