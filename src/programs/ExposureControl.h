#pragma once

#include "base/RunToken.h"
#include "link/ZunoError.h"
#include "link/records/PropertyModel.h"
#include "programs/ExposureControlRule.h"

#include <QObject>
#include <functional>

// One camera property the user may change: reads its value and choices from
// the camera, decides whether it may change now, and sends a choice. The
// state behind a property choice control; every change of it happens on the
// GUI thread (replies are moved there before they are used).
class ExposureControl : public QObject {
    Q_OBJECT
public:
    using LoadDone = std::function<void(OptionalError)>;
    using SendDone = std::function<void(bool accepted)>;

    explicit ExposureControl(QObject* parent = nullptr);

    // Reads the property and rebuilds the menu. A later load overtakes this
    // one: its reply is dropped and `done` is called without an error.
    void load(long getCode, long setCode, const QString& label, LoadDone done = {});
    void reload();

    // Sends the camera's index `i` (-1: automatic ISO on the Nikon ISO
    // control); nothing when it is already current or being sent. The value
    // becomes current only once the camera accepted it; otherwise the
    // control reads the camera again and reports why.
    void setChoiceIndex(long i, SendDone done = {});
    // The user picked the menu item at `tag`.
    void chooseItem(int tag, SendDone done = {});

    // Disabled with no value shown; a load under way is dropped.
    void disable();
    // Applies the enabling rule to the current shooting mode and settings.
    void applyEnablingRule();

    long getCode() const { return m_getCode; }
    long setCode() const { return m_setCode; }
    QString label() const { return m_model.label(); }
    const PropertyModel& model() const { return m_model; }
    const ExposureControlRule::Menu& menu() const { return m_menu; }
    QString currentIndex() const { return m_currentIndex; }
    // Why the last load could not read the camera; nothing after a load that
    // read it, or when the camera's table lacks the property (nothing to read).
    OptionalError readError() const { return m_readError; }
    bool isAutoISO() const { return m_isAutoISO; }
    bool isEnabled() const { return m_enabled; }
    // The item shown as selected; -1 for none.
    int selectedItem() const { return m_selected; }
    bool isNikonIso() const;
    // What a preset may give this control.
    QList<long> validIndexes() const;

Q_SIGNALS:
    // Menu, selection or enabling changed.
    void changed();
    // The camera accepted a value (the quick menu's `currentValueChanged:`).
    void currentValueChanged(long getCode);
    // A value the camera refused, with why; the control re-reads the camera.
    void sendFailed(const QString& reason);

private:
    void finishLoad(std::optional<PropertyModel> reply, OptionalError error, const LoadDone& done);
    static void overtaken(const LoadDone& done);
    void rebuild();
    void sendSteps(QList<ExposureControlRule::SetStep> steps, long index, SendDone done);
    void accept(long index);

    long m_getCode = 0;
    long m_setCode = 0;
    PropertyModel m_model;
    ExposureControlRule::Menu m_menu;
    QString m_currentIndex;
    OptionalError m_readError;
    std::optional<long> m_sending;
    bool m_isAutoISO = false;
    bool m_enabled = false;
    int m_selected = -1;
    RunToken m_loads;
};
