#pragma once

#include "programs/BracketingProgram.h"
#include "screens/programs/ProgramPanelView.h"

class QComboBox;
class QLabel;
class QMessageBox;

// The bracketing panel over live view: the property, start, step and shot
// menus, or the progress of a series, and the end alert. It shows its
// program's state and forwards presses; the program does the work.
class BracketingView : public ProgramPanelView {
    Q_OBJECT
public:
    explicit BracketingView(QWidget* parent);
    // With the clock the program waits on (tests run the mode-change wait).
    BracketingView(Clock& clock, QWidget* parent);

    BracketingProgram& program() { return m_program; }
    ShootingProgram& shootingProgram() override { return m_program; }

    QComboBox* propertyButton() const { return m_propertyButton; }
    QComboBox* startButton() const { return m_startButton; }
    QComboBox* stepButton() const { return m_stepButton; }
    QComboBox* shootButton() const { return m_shootButton; }
    QWidget* customView() const { return m_customView; }
    QWidget* countView() const { return m_countView; }
    QLabel* countViewLabel() const { return m_countViewLabel; }
    QLabel* wrongModeLabel() const { return m_wrongModeLabel; }
    QLabel* startNoteLabel() const { return m_startNoteLabel; }
    // The end alert while it is open.
    QMessageBox* alert() const;

public slots:
    // Rebuilds the menus from the camera (when the program is entered).
    void reload();
    // The shutter button while the program is shown: starts a series, or
    // asks the running one to stop; nothing in wrong mode.
    void shootButtonOnClick();

private:
    // The menus only change with the camera or the state; the progress
    // with every shot.
    void refreshMenus();
    void refreshProgress();
    void showEnd(const ProgramEnd& end);
    void restoreSettings();
    void rememberSettings() const;

    BracketingProgram m_program;
    QWidget* m_customView = nullptr;
    QWidget* m_countView = nullptr;
    QComboBox* m_propertyButton = nullptr;
    QComboBox* m_startButton = nullptr;
    QComboBox* m_stepButton = nullptr;
    QComboBox* m_shootButton = nullptr;
    QLabel* m_countViewLabel = nullptr;
    QLabel* m_wrongModeLabel = nullptr;
    QLabel* m_startNoteLabel = nullptr;
};
