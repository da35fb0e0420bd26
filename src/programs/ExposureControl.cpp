/*
 * Reads one camera property into a model and menu, and sends the user's choices back. A load
 * replaces the model once its reply has reached the GUI thread and its ticket is still current;
 * rebuild() then derives menu, selection and enabling from it. A choice is turned into a list of
 * set steps sent one after another, and accept() commits it only after the last one succeeds. A
 * refused step leads to a reload instead, so the control shows what the camera holds. Until a load
 * has stored a set code, choices are turned down.
 */
#include "programs/ExposureControl.h"

#include "base/NotificationCenter.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "link/commands/GetCameraPropertySocketClient.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "link/table/CameraConfigModel.h"

#include <QCoreApplication>

using namespace ExposureControlRule;

ExposureControl::ExposureControl(QObject* parent)
    : QObject(parent) {}

// Either sign is enough: the set code marks a control loaded through the two-request path, the
// label one that merely names ISO on a Nikon. Item 0 then means automatic ISO, which shifts the
// numbering in chooseItem() and accept().
bool ExposureControl::isNikonIso() const {
    return m_setCode == kNikonIsoSet ||
           (CameraConfigModel::isNikon() && isIsoLabel(m_model.label()));
}

// Taking the ticket first makes replies to earlier loads stale. The ISO test uses the `label`
// argument rather than isNikonIso(), because the members still describe the previously loaded
// property.
void ExposureControl::load(long getCode, long setCode, const QString& label, LoadDone done) {
    const RunToken::Ticket ticket = m_loads.begin();
    const ThreadHop toGui = ThreadHop::toGuiThread(this);
    const bool nikonIso = CameraConfigModel::isNikon() && isIsoLabel(label);
    auto& getter = GetCameraPropertySocketClient::sharedClient();
    if (!nikonIso) {
        getter.cameraPropertyWithRequestCMD(
            getCode, [this, toGui, ticket, getCode, setCode, label,
                      done](std::optional<PropertyModel> reply, OptionalError error) {
                // The ticket is tested inside the posted call, since another load may begin while
                // the call waits in the GUI thread's queue.
                toGui.post([=, this] {
                    if (!ticket.isCurrent())
                        return overtaken(done);
                    if (reply && !error) {
                        m_getCode = getCode;
                        m_setCode = setCode;
                        PropertyModel model = *reply;
                        // The caller's label replaces the reply's, as the ISO test, the enabling
                        // rule and reload() all read it back from the model.
                        model.setLabel(label);
                        m_model = model;
                    }
                    finishLoad(reply, error, done);
                });
            });
        return;
    }
    // Nikon ISO is two properties: the automatic switch, then the value.
    getter.cameraPropertyWithRequestCMD(kNikonAutoIsoGet, [this, toGui, ticket, label,
                                                           done](std::optional<PropertyModel> sw,
                                                                 OptionalError swError) {
        toGui.post([=, this] {
            if (!ticket.isCurrent())
                return overtaken(done);
            // When the switch cannot be read, the last known state stays and the ISO value is
            // requested all the same.
            if (sw && !swError)
                m_isAutoISO = sw->current().toLower() == QLatin1String("on");
            // The second request waits for the first reply because the model is built from
            // m_isAutoISO. Both share one ticket, so a load begun between them also drops this
            // reply.
            GetCameraPropertySocketClient::sharedClient().cameraPropertyWithRequestCMD(
                kNikonIsoGet, [this, toGui, ticket, label, done](std::optional<PropertyModel> reply,
                                                                 OptionalError error) {
                    toGui.post([=, this] {
                        if (!ticket.isCurrent())
                            return overtaken(done);
                        m_getCode = kNikonIsoGet;
                        m_setCode = kNikonIsoSet;
                        // An error is passed on as an absent reply, which nikonIsoModel() accepts,
                        // so the menu is rebuilt in either case and `done` receives the error.
                        m_model = nikonIsoModel(error ? std::nullopt : reply, label, m_isAutoISO);
                        rebuild();
                        if (done)
                            done(error);
                    });
                });
        });
    });
}

// A later load does the work of an overtaken one: its reply changes nothing,
// but whoever waits on it (the panel's pass, the quick menu) goes on.
void ExposureControl::overtaken(const LoadDone& done) {
    if (done)
        done(std::nullopt);
}

void ExposureControl::finishLoad(std::optional<PropertyModel> reply, OptionalError error,
                                 const LoadDone& done) {
    // A missing reply without an error counts as UnknownError. A table miss is kept out of
    // m_readError but still handed to `done`, so the waiting caller learns that nothing was read.
    if (error || !reply) {
        const ZunoError why = error ? *error : ZunoError{ZunoErrorCode::UnknownError, QString()};
        m_readError = why.isTableMiss() ? OptionalError() : why;
        m_enabled = false;
        m_selected = -1;
        Q_EMIT changed();
        if (done)
            done(why);
        return;
    }
    m_readError.reset();
    // The old index is kept for comparison, so other parts are notified only of a real change: "4"
    // read again as "4" stays silent, "4" becoming "5" is announced.
    const QString before = m_currentIndex;
    rebuild();
    if (m_currentIndex != before)
        Q_EMIT NotificationCenter::sharedInstance()->ZUNOPropertyValueChanged(m_getCode);
    if (done)
        done(std::nullopt);
}

void ExposureControl::reload() {
    if (m_getCode == 0)
        return;
    load(m_getCode, m_setCode, m_model.label());
}

void ExposureControl::rebuild() {
    // Qt's translate() returns the key itself when it finds no translation, while buildMenu()
    // expects an empty text for that case. The UTF-8 bytes are held in a variable so that the
    // pointer stays valid during the call.
    m_menu = buildMenu(m_model, isNikonIso(), [](const QString& key) {
        const QByteArray utf8 = key.toUtf8();
        const QString text = QCoreApplication::translate("Localizable", utf8.constData());
        return text == key ? QString() : text;
    });
    // An empty index means the current value is not among the items; the last known index is then
    // kept.
    if (!m_menu.currentIndex.isEmpty())
        m_currentIndex = m_menu.currentIndex;
    m_selected = m_menu.selected;
    // Enabled is the starting point because applyEnablingRule() leaves the flag alone when the
    // rule gives no answer.
    m_enabled = true;
    applyEnablingRule();
}

// With the loads cancelled, a late reply fails its ticket check and cannot enable the control
// again, though its caller is still answered through overtaken(). Model and menu are kept.
void ExposureControl::disable() {
    m_loads.cancel();
    m_enabled = false;
    m_selected = -1;
    Q_EMIT changed();
}

// The selection is taken from m_menu, not from m_selected, so a value hidden while the control was
// disabled returns once it is enabled. rebuild() and accept() rely on this method to emit
// changed().
void ExposureControl::applyEnablingRule() {
    const qint64 mask = ZUNOGlobal::sharedInstance().shootingModeProperties();
    const std::optional<bool> allowed = enabled(mask, ZUNODefaults::propertyStatus(), m_getCode,
                                                m_model.label(), ZUNODefaults::modeSettable());
    if (allowed)
        m_enabled = *allowed;
    // A disabled Canon control shows no value; a Nikon one keeps it.
    m_selected = showsValue(m_enabled, CameraConfigModel::isNikon()) ? m_menu.selected : -1;
    Q_EMIT changed();
}

void ExposureControl::setChoiceIndex(long i, SendDone done) {
    if (m_setCode == 0) { // never loaded: nothing to send to
        if (done)
            done(false);
        return;
    }
    const QList<SetStep> steps = stepsForIndex(m_currentIndex, i, m_setCode);
    // This also guards sendSteps(), which needs at least one step. Repeating the index under way
    // is answered with true at once, before the camera has replied.
    if (steps.isEmpty() || m_sending == i) {
        if (done)
            done(true);
        return;
    }
    m_sending = i;
    sendSteps(steps, i, std::move(done));
}

void ExposureControl::chooseItem(int tag, SendDone done) {
    const std::optional<long> index = indexForItem(m_menu, tag, isNikonIso());
    if (!index) {
        if (done)
            done(false);
        return;
    }
    setChoiceIndex(*index, std::move(done));
}

// Each call takes the first step and hands the rest to its reply, so a step goes out only after
// the one before it succeeded. The list must not be empty.
void ExposureControl::sendSteps(QList<SetStep> steps, long index, SendDone done) {
    const SetStep step = steps.takeFirst();
    const ThreadHop toGui = ThreadHop::toGuiThread(this);
    SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(
        step.setCode, step.index,
        [this, toGui, steps, index, done](std::optional<QString>, OptionalError error) {
            toGui.post([=, this] {
                // An error drops the remaining steps, but earlier ones may already have taken
                // effect, hence the reload. m_sending is cleared first so that the same index can
                // be tried again.
                if (error) {
                    m_sending.reset();
                    Q_EMIT sendFailed(
                        QStringLiteral("%1 (%2)").arg(error->description).arg(error->code));
                    reload();
                    if (done)
                        done(false);
                    return;
                }
                if (!steps.isEmpty()) {
                    sendSteps(steps, index, done);
                    return;
                }
                accept(index);
                if (done)
                    done(true);
            });
        });
}

// Brings the local state in line with the accepted index without reading the camera again.
void ExposureControl::accept(long index) {
    m_sending.reset();
    m_currentIndex = QString::number(index);
    const bool nikonIso = isNikonIso();
    // On Nikon ISO, index -1 sets the flag and an index such as 2 clears it; other properties
    // leave it untouched.
    m_isAutoISO = nikonIso ? index == kAutoIsoIndex : m_isAutoISO;
    for (qsizetype i = 0; i < m_menu.items.size(); ++i) {
        // On Nikon ISO, item 0 answers to -1 alone and is left out of the number comparison, so
        // index 2 selects the first later item numbered "2".
        const bool match =
            nikonIso && index == kAutoIsoIndex
                ? i == 0
                : (!(nikonIso && i == 0) && m_menu.items[i].number == m_currentIndex);
        if (match) {
            m_menu.selected = int(i);
            m_model.setCurrent(m_menu.items[i].value);
            break;
        }
    }
    m_menu.currentIndex = m_currentIndex;
    m_selected = m_menu.selected;
    // Index, selection and model are complete before the first signal goes out, so receivers of
    // these signals read the new value.
    applyEnablingRule();
    Q_EMIT currentValueChanged(m_getCode);
    Q_EMIT NotificationCenter::sharedInstance()->ZUNOPropertyValueChanged(m_getCode);
}

QList<long> ExposureControl::validIndexes() const {
    return ExposureControlRule::validIndexes(m_menu, isNikonIso());
}
