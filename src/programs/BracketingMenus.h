#pragma once

#include "base/RunToken.h"
#include "base/ThreadHop.h"
#include "link/records/PropertyModel.h"
#include "programs/BracketingRules.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

// The bracketing menus and their loading: the value lists of the properties
// the shooting mode lets be bracketed, read one after another, and the
// property, start, step and shot choices built from them. Replies are moved
// to this object's thread before they are used.
class BracketingMenus : public QObject {
    Q_OBJECT
public:
    explicit BracketingMenus(QObject* parent = nullptr);

    // Reads everything again from the camera, overtaking a load under way;
    // false (menus empty, nothing read) when nothing can be bracketed now.
    bool load();
    // Ends a load under way and empties the menus.
    void clear();

    bool isNikon() const { return m_nikon; }
    bool isCanon() const { return m_canon; }
    QStringList properties() const { return m_properties; }
    QStringList startValues() const;
    QStringList stepLabels() const { return m_stepLabels; }
    QStringList shotLabels() const { return m_shotLabels; }
    int selectedProperty() const { return m_selectedProperty; }
    int selectedStart() const { return m_selectedStart; }
    int selectedStep() const { return m_selectedStep; }
    int selectedShot() const { return m_selectedShot; }
    QString selectedPropertyName() const { return m_properties.value(m_selectedProperty); }
    // The camera's value of the selected property when the list leaves it
    // out and the start was put in the list's middle for it; empty once a
    // start is chosen or a series has run.
    QString startOutsideList() const { return m_outside.value(selectedPropertyName()); }
    // The value list read for a property (empty when it was not read).
    BracketingRules::ValueList valueList(const QString& property) const {
        return m_lists.value(property);
    }
    // The camera's own entry for a value its list leaves out (Canon's
    // automatic ISO), when the camera was on it.
    std::optional<BracketingRules::Value> leftOut(const QString& property) const;
    // The shot order of the current selection (empty when it cannot start).
    QList<int> plannedPositions() const;

    // Ignored for positions outside the menu.
    void selectProperty(int position);
    void selectStart(int position);
    void selectStep(int position);
    void selectShot(int position);

    // Nikon: a reading of an overtaken load still holds automatic ISO off,
    // and it was found on: that reading switches it back on.
    bool holdsAutoIsoOffFoundOn() const { return m_autoIsoHolds > 0 && m_autoIsoFoundOn; }
    // A series of `property` ended with the camera on the start value at
    // `position`; `ownPutBack`: the camera's own left-out entry was sent
    // back after it.
    void seriesEnded(const QString& property, int position, bool ownPutBack);

Q_SIGNALS:
    void menusChanged();
    // A load finished and the menus are built.
    void loaded();

private:
    using Step = std::function<void()>;

    void readNext(int i, const RunToken::Ticket& ticket);
    void stored(const QString& property, const std::optional<PropertyModel>& reply);
    void loadDone();
    void buildMenus();
    void buildStart();
    void buildSteps();
    void buildShots();

    // Nikon: a reading switches automatic ISO off; the last one to finish
    // switches it back on when it was found on.
    void holdAutoIsoOff(bool foundOn);
    void releaseAutoIso(const Step& then);

    const ThreadHop m_home;
    bool m_nikon = false;
    bool m_canon = false;

    QStringList m_properties;
    QHash<QString, BracketingRules::ValueList> m_lists;
    QHash<QString, int> m_current;
    // Properties whose camera value the list leaves out: that entry.
    QHash<QString, BracketingRules::Value> m_leftOut;
    QHash<QString, QString> m_outside;
    QStringList m_stepLabels;
    QStringList m_shotLabels;
    int m_selectedProperty = 0;
    int m_selectedStart = -1;
    int m_selectedStep = 0;
    int m_selectedShot = 0;
    // Nikon: readings holding automatic ISO off, and whether it was on.
    int m_autoIsoHolds = 0;
    bool m_autoIsoFoundOn = false;

    RunToken m_loads;
};
