#pragma once

#include "capture/FeatureModeTable.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class BracketingView;
class BulbView;
class FocusStackingView;
class ShootingProgram;
class TimeLapseView;

// The program panels over live view: each made on first use as a child of the
// live-view area, the one in use (`tempView`), its place in the middle of the
// area and in the Tab order, and the shutter handed to its program.
class ProgramHost : public QObject {
    Q_OBJECT
public:
    // `area` holds the panels; `quickMenu` makes (or returns) the quick menu.
    ProgramHost(QWidget* area, std::function<QWidget*()> quickMenu, QObject* parent = nullptr);

    // The panel of `panel`, made on first use (null for none).
    QWidget* panel(FeatureModeTable::Panel panel);
    QWidget* current() const { return m_current; }
    void setCurrent(QWidget* panel) { m_current = panel; }
    // Hides the panel in use, if any.
    void hideCurrent();

    // Shows `panel` centred over the area, and puts it and its controls just
    // before `firstOfBar` for Tab.
    void place(QWidget* panel, QWidget* firstOfBar);
    // Re-reads what the chosen panel shows from the camera.
    void reload(FeatureModeTable::Panel panel);

    void enterBulbProgram();
    void leaveBulbProgram();

    // The program of the panel in use while its series runs.
    ShootingProgram* runningProgram() const;
    // The shutter's press handed to the bulb panel in use; false without one.
    bool pressBulb();
    // The shutter handed to the time-lapse or focus-stacking panel in use.
    void shootProgram();
    // The bracketing panel while it is the one in use.
    BracketingView* currentBracketing() const;

private:
    QWidget* m_area;
    std::function<QWidget*()> m_quickMenu;
    QPointer<QWidget> m_current;
    BracketingView* m_braView = nullptr;
    TimeLapseView* m_timeView = nullptr;
    BulbView* m_bulbView = nullptr;
    FocusStackingView* m_focuStaView = nullptr;
};
