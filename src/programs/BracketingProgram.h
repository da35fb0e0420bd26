#pragma once

#include "base/Clock.h"
#include "base/RunToken.h"
#include "link/ZunoError.h"
#include "programs/BracketingMenus.h"
#include "programs/BracketingRules.h"
#include "programs/ShootingProgram.h"

#include <QStringList>
#include <functional>
#include <optional>

// Exposure bracketing: one property stepped symmetrically around a start
// value, one set request and one release per shot, the start value sent back
// at the end. The menus come from BracketingMenus; the program runs the
// series and decides when the menus may change. A panel shows them and
// forwards presses. Every reply is moved to the program's thread before it
// is used.
class BracketingProgram : public ShootingProgram {
    Q_OBJECT
public:
    enum class State {
        WrongMode, // nothing can be bracketed now: menus empty, presses ignored
        Loading,   // reading the value lists (or waiting to after a mode change)
        Idle,      // menus built
        Running,   // a series is shooting
        Stopping,  // stop asked: honoured before the next shot
        Restoring  // the start value (and automatic ISO) being sent back
    };
    Q_ENUM(State)

    // Looks a text key up, filling %1, %2, ... from the arguments.
    using Texts = std::function<QString(const QString& key, const QStringList& args)>;

    static constexpr int kModeChangeDelayMs = 2000;

    explicit BracketingProgram(QObject* parent = nullptr, Clock& clock = Clock::system());

    State state() const { return m_state; }
    bool isRunning() const override;
    void requestStop() override;
    QString progressText() const override;
    // The panel's two lines: property and value, then "shot n of m".
    QString progressLines() const;
    void setTexts(Texts texts) { m_texts = std::move(texts); }

    // The menus (see BracketingMenus); choices change only while idle.
    bool menusEnabled() const { return m_state == State::Idle; }
    const BracketingMenus& menus() const { return m_menus; }
    QStringList properties() const { return m_menus.properties(); }
    QStringList startValues() const { return m_menus.startValues(); }
    QStringList stepLabels() const { return m_menus.stepLabels(); }
    QStringList shotLabels() const { return m_menus.shotLabels(); }
    int selectedProperty() const { return m_menus.selectedProperty(); }
    int selectedStart() const { return m_menus.selectedStart(); }
    int selectedStep() const { return m_menus.selectedStep(); }
    int selectedShot() const { return m_menus.selectedShot(); }
    QString startOutsideList() const { return m_menus.startOutsideList(); }
    QString selectedPropertyName() const { return m_menus.selectedPropertyName(); }
    BracketingRules::ValueList valueList(const QString& property) const {
        return m_menus.valueList(property);
    }
    QList<int> plannedPositions() const { return m_menus.plannedPositions(); }

    void selectProperty(int position);
    void selectStart(int position);
    void selectStep(int position);
    void selectShot(int position);

    // The series under way (or last run): fixed when it starts.
    struct Series {
        QString property;
        long setCode = 0;
        bool nikonIso = false;
        QList<int> positions;
        QList<long> indexes;
        QStringList texts;
        // The next shot, and so the shots taken.
        qsizetype next = 0;
        // The camera's own entry (and its text) when its value at the start
        // was not in the list, e.g. Canon's automatic ISO: sent after the
        // start value so the camera is left as it was found.
        std::optional<long> ownIndex;
        QString ownText;
        bool ownPutBack = false;
        // Nikon: the index that switches automatic ISO back on at the end.
        std::optional<long> autoIsoOn;
        // Why sending the start value (or automatic ISO) back failed; the
        // end is known already, so this does not change it.
        OptionalError restoreError;
        ProgramEnd end;
    };
    const Series& series() const { return m_series; }

public Q_SLOTS:
    // Rebuilds everything from the camera. While a series runs, it is
    // stopped as cancelled and the reload follows its end.
    void reload();
    // The shoot button: starts a series when idle, asks a running one to
    // stop; ignored while stopping, loading or in wrong mode.
    void press();
    void start();
    // The camera's shooting mode changed: menus emptied at once, one reload
    // after the last change of a quick succession.
    void shootingModeChanged();

Q_SIGNALS:
    void stateChanged(BracketingProgram::State state);
    void menusChanged();
    // A reload finished and the menus are built (not in wrong mode).
    void loaded();
    // Shot `number` (1-based) of the series is about to be set and taken.
    void shotStarted(int number, int planned, const QString& value, long index);

private:
    using Step = std::function<void()>;

    void setState(State state);
    void read(long code, const RunToken::Ticket& ticket,
              std::function<void(std::optional<PropertyModel>)> then);
    void send(long code, long index, const RunToken::Ticket& ticket,
              std::function<void(OptionalError)> then);

    void shootNext(const RunToken::Ticket& ticket);
    void shoot(const RunToken::Ticket& ticket);
    void finish(ProgramEnd::Kind kind, const QString& reason, const RunToken::Ticket& ticket);
    // The restore's steps after the start value, each only when needed.
    void putOwnBack(const RunToken::Ticket& ticket, const Step& then);
    void giveAutoIsoBack(const RunToken::Ticket& ticket, const Step& then);
    void restored();

    Clock& m_clock;
    Texts m_texts;
    State m_state = State::Loading;
    BracketingMenus m_menus{this};

    Series m_series;
    bool m_reloadAfterEnd = false;

    RunToken m_runs;
    RunToken m_modeChanges;
};
