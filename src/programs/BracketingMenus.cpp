/*
 * Reads the value list of each bracketing property from the camera, one request at a time, and
 * derives the start, step and shot menus from them. load() starts the chain, readNext() and
 * stored() carry it from reply to reply, and loadDone() builds the menus. A ticket from m_loads
 * ties the chain to its load, so a newer load or clear() ends it. Selections rebuild only the
 * menus that depend on them, and plannedPositions() turns them into list positions.
 */
#include "programs/BracketingMenus.h"

#include "base/ZUNOGlobal.h"
#include "link/table/CameraConfigModel.h"
#include "link/table/CommandNumbers.h"
#include "programs/BracketingLink.h"
#include "programs/ExposureControlRule.h"

using namespace BracketingRules;
using BracketingLink::kAutoIsoOn;
using BracketingLink::kManualIso;

BracketingMenus::BracketingMenus(QObject* parent)
    : QObject(parent)
    , m_home(ThreadHop::toThreadOf(this)) {}

QStringList BracketingMenus::startValues() const {
    return m_lists.value(selectedPropertyName()).texts();
}

std::optional<Value> BracketingMenus::leftOut(const QString& property) const {
    const auto found = m_leftOut.constFind(property);
    return found == m_leftOut.cend() ? std::nullopt : std::optional<Value>(*found);
}

// ---- Loading -------------------------------------------------------------

void BracketingMenus::clear() {
    // Cancelled first, so a late reply cannot refill what is emptied here. The automatic ISO hold
    // count is left alone: a reading under way still has to release its hold.
    m_loads.cancel();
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

bool BracketingMenus::load() {
    clear();
    // Taken after clear(), which would cancel it.
    const RunToken::Ticket ticket = m_loads.begin();
    ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    global.initHdrVlidePropertys(global.shootingModeHDR());
    m_nikon = CameraConfigModel::isNikon();
    m_canon = CameraConfigModel::isCanon();
    const QStringList properties = global.hdrValidPropertys().value_or(QStringList());
    // With nothing to read, no request goes out and loaded() is not emitted; the menus stay empty.
    if (properties.isEmpty())
        return false;
    m_properties = properties;
    readNext(0, ticket);
    return true;
}

// Counts overlapping readings and remembers whether the camera had automatic ISO on before the
// first. Reading A finds it on: one hold, found on. Reading B then sees "off", but the flag stays
// true with two holds. A's release leaves one hold and sends nothing; B's reaches zero and
// switches it on again.
void BracketingMenus::holdAutoIsoOff(bool foundOn) {
    // While another reading holds it off, "off" is our own doing.
    m_autoIsoFoundOn = (m_autoIsoHolds > 0 && m_autoIsoFoundOn) || foundOn;
    ++m_autoIsoHolds;
}

void BracketingMenus::releaseAutoIso(const Step& then) {
    if (--m_autoIsoHolds > 0 || !m_autoIsoFoundOn) {
        then();
        return;
    }
    m_autoIsoFoundOn = false;
    // Unbound, so the switch back on is not dropped when the load is overtaken. `then` runs even
    // if it fails, and loading goes on.
    BracketingLink::send(m_home, ExposureControlRule::kNikonAutoIsoSet, kAutoIsoOn,
                         RunToken::unbound(), [then](OptionalError) { then(); });
}

void BracketingMenus::stored(const QString& property, const std::optional<PropertyModel>& reply) {
    // A failed read is stored too, built from an empty PropertyModel, so one property without an
    // answer does not stop the others.
    const ValueList list = valuesFor(property, reply.value_or(PropertyModel()), m_canon);
    m_lists.insert(property, list);
    const QString current = reply ? reply->current() : QString();
    const std::optional<int> position = BracketingRules::currentPosition(list.texts(), current);
    // A value the list leaves out ("bulb", automatic ISO) starts in the middle,
    // where a series of several shots fits.
    m_current.insert(property, position.value_or(int(list.values.size()) / 2));
    // The middle position is only a proposal here, so the camera's own text is kept beside it:
    // "bulb" with 9 listed values gives position 4 and "bulb" in m_outside.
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

void BracketingMenus::readNext(int i, const RunToken::Ticket& ticket) {
    if (i >= m_properties.size()) {
        loadDone();
        return;
    }
    const QString property = m_properties[i];
    // Passes the same ticket on to the next property, so the whole chain stops together.
    const auto storeThenNext = [this, property, i, ticket](std::optional<PropertyModel> reply) {
        stored(property, reply);
        readNext(i + 1, ticket);
    };
    if (property == kIso && m_nikon) {
        // Whether automatic ISO is on comes first: switching it off to read
        // the ISO list must not leave it off, also when a newer reload
        // overtakes this one, so these steps run to their end.
        BracketingLink::read(
            m_home, CommandNumber::GetNikonAutoIso, ticket,
            [this, ticket, storeThenNext](std::optional<PropertyModel> autoIso) {
                // The first hold is taken here, after a read bound to the ticket: a load overtaken
                // earlier has changed nothing on the camera and has nothing to release.
                holdAutoIsoOff(BracketingLink::autoIsoIsOn(autoIso));
                BracketingLink::send(
                    m_home, ExposureControlRule::kNikonAutoIsoSet, kManualIso, RunToken::unbound(),
                    [this, ticket, storeThenNext](OptionalError) {
                        // Follows even when the switch failed, because the hold must reach
                        // releaseAutoIso() either way.
                        BracketingLink::read(
                            m_home, CommandNumber::GetNikonIso, RunToken::unbound(),
                            [this, ticket, storeThenNext](std::optional<PropertyModel> iso) {
                                releaseAutoIso([ticket, storeThenNext, iso] {
                                    // The unbound steps also finish for an overtaken load; its
                                    // list must not land among those of the newer one.
                                    if (ticket.isCurrent())
                                        storeThenNext(iso);
                                });
                            });
                    });
            });
    } else {
        BracketingLink::read(m_home, getCodeFor(property), ticket, storeThenNext);
    }
}

void BracketingMenus::loadDone() {
    m_selectedProperty = preselectedProperty(m_properties);
    m_selectedStep = 0;
    m_selectedShot = 0;
    // No old labels makes buildSteps() start at step 0 instead of converting an earlier choice.
    m_stepLabels.clear();
    buildMenus();
    Q_EMIT loaded();
}

// ---- Menus ---------------------------------------------------------------

void BracketingMenus::buildMenus() {
    // The order matters: the shot labels are worked out from the start position, the step and the
    // number of steps set just before.
    buildStart();
    buildSteps();
    buildShots();
    Q_EMIT menusChanged();
}

// Goes back to the position stored for the property, so a start picked with selectStart() does not
// survive a change of property. An empty list gives -1, which plannedPositions() rejects.
void BracketingMenus::buildStart() {
    const QString property = selectedPropertyName();
    if (m_lists.contains(property))
        m_selectedStart =
            m_lists.value(property).values.isEmpty() ? -1 : m_current.value(property, 0);
}

void BracketingMenus::buildSteps() {
    // Read before the labels are replaced: a differing count means the step position has to be
    // converted to the new scale.
    const auto oldCount = int(m_stepLabels.size());
    m_stepLabels = BracketingRules::stepLabels(granularity(selectedPropertyName(), startValues()));
    const auto newCount = int(m_stepLabels.size());
    if (oldCount == 0 || m_selectedStep == -1 || newCount == 0)
        m_selectedStep = 0;
    else if (oldCount != newCount)
        m_selectedStep = convertStep(oldCount, newCount, m_selectedStep);
}

void BracketingMenus::buildShots() {
    m_shotLabels = BracketingRules::shotLabels(int(startValues().size()), m_selectedStart,
                                               m_selectedStep, int(m_stepLabels.size()));
    // A shorter menu moves the choice to its last entry: position 4 with 3 labels becomes 2. With
    // no labels this gives -1, which the next check turns into 0.
    if (m_selectedShot >= m_shotLabels.size())
        m_selectedShot = int(m_shotLabels.size()) - 1;
    if (m_selectedShot < 0)
        m_selectedShot = 0;
}

void BracketingMenus::selectProperty(int position) {
    if (position < 0 || position >= m_properties.size())
        return;
    m_selectedProperty = position;
    buildMenus();
}

void BracketingMenus::selectStart(int position) {
    if (position < 0 || position >= startValues().size())
        return;
    m_selectedStart = position;
    // The start is now a listed value, so the camera's unlisted text no longer applies. m_leftOut
    // stays until seriesEnded().
    m_outside.remove(selectedPropertyName());
    // The steps depend on the property and its values, not on the start position, so only the
    // shots are rebuilt.
    buildShots();
    Q_EMIT menusChanged();
}

void BracketingMenus::selectStep(int position) {
    if (position < 0 || position >= m_stepLabels.size())
        return;
    m_selectedStep = position;
    buildShots();
    Q_EMIT menusChanged();
}

void BracketingMenus::selectShot(int position) {
    if (position < 0 || position >= m_shotLabels.size())
        return;
    m_selectedShot = position;
    Q_EMIT menusChanged();
}

QList<int> BracketingMenus::plannedPositions() const {
    const auto count = int(startValues().size());
    if (m_selectedStart < 0 || m_selectedStart >= count)
        return {};
    const QList<int> order =
        shotOrder(m_selectedStart, m_stepLabels.isEmpty() ? 0 : m_selectedStep, m_selectedShot);
    // All or nothing: with 10 values, a single position of -1 or 10 empties the whole plan rather
    // than shortening the series.
    for (int position : order)
        if (position < 0 || position >= count)
            return {};
    return order;
}

void BracketingMenus::seriesEnded(const QString& property, int position, bool ownPutBack) {
    // Becomes the start position the next time buildStart() runs for this property; the current
    // selection is not touched.
    if (m_lists.contains(property))
        m_current.insert(property, position);
    m_outside.remove(property);
    // The camera stayed on the start value: nothing of its own to put back.
    if (!ownPutBack)
        m_leftOut.remove(property);
}
