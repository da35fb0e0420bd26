#pragma once

#include "programs/FocusStackingProgram.h"
#include "programs/ProgramPanelChoices.h"
#include "screens/programs/ProgramPanelView.h"

class QComboBox;
class QLabel;
class QMessageBox;

// The focus-stacking panel over live view: the picture count and the focus
// step, or the progress of the running series, and an alert at its end. It
// shows its program's state and forwards presses; the program does the work.
class FocusStackingView : public ProgramPanelView {
    Q_OBJECT
public:
    explicit FocusStackingView(QWidget* parent);
    // With the clock the program waits on (tests run the pauses by hand).
    FocusStackingView(Clock& clock, QWidget* parent);

    FocusStackingProgram& program() { return m_program; }
    ShootingProgram& shootingProgram() override { return m_program; }

    QComboBox* numberButton() const { return m_numberButton; }
    QComboBox* stepButton() const { return m_stepButton; }
    QWidget* backView() const { return m_backView; }
    QWidget* messageView() const { return m_messageView; }
    QLabel* messageLabel() const { return m_messageLabel; }
    // The end alert while it is open.
    QMessageBox* alert() const;

public slots:
    // The shutter button while the program is shown: starts a series, or
    // asks the running one to stop.
    void shootButtonOnClick();

private:
    void refresh();
    void showEnd(const ProgramEnd& end);

    FocusStackingProgram m_program;
    QWidget* m_backView = nullptr;
    QWidget* m_messageView = nullptr;
    QComboBox* m_numberButton = nullptr;
    QComboBox* m_stepButton = nullptr;
    QLabel* m_messageLabel = nullptr;
    FocusStackingChoices m_choices;
};
