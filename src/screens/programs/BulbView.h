#pragma once

#include "base/Clock.h"
#include "programs/TimedBulbProgram.h"
#include "screens/programs/ProgramPanelView.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;
class StopwatchLabel;

// The timed bulb panel over live view: minutes and seconds, a stopwatch and
// the time left while exposing, and an alert that tells how the exposure
// ended. It owns the program and only shows its state and forwards presses;
// the workspace enters and leaves the program through program().
class BulbView : public ProgramPanelView {
    Q_OBJECT
public:
    explicit BulbView(QWidget* parent = nullptr);
    // With another clock for the program and the stopwatch (tests).
    BulbView(QWidget* parent, Clock& clock);

    TimedBulbProgram& program() { return m_program; }
    ShootingProgram& shootingProgram() override { return m_program; }
    // The workspace's busy mark: from the press until the close is answered.
    bool isBulbing() const { return m_program.isBulbing(); }

    QComboBox* minutesMenu() const { return m_minutes; }
    QComboBox* secondsMenu() const { return m_seconds; }
    QPushButton* shootButton() const { return m_button; }
    QWidget* settingsArea() const { return m_customView; }
    QWidget* timerArea() const { return m_timerView; }
    StopwatchLabel* stopwatch() const { return m_timerShow; }
    QLabel* progressLabel() const { return m_progress; }
    // The end alert on screen, if any.
    QMessageBox* endAlert() const { return m_alert; }

public slots:
    // The shutter button: starts an exposure, or ends a running one early.
    void shootButtonTouchDown();

private:
    void lengthChosen();
    void refresh();
    void showEnd(const ProgramEnd& end);

    TimedBulbProgram m_program;
    QComboBox* m_minutes = nullptr;
    QComboBox* m_seconds = nullptr;
    QLabel* m_length = nullptr;
    QWidget* m_customView = nullptr;
    QWidget* m_timerView = nullptr;
    StopwatchLabel* m_timerShow = nullptr;
    QLabel* m_progress = nullptr;
    QPushButton* m_button = nullptr;
    QTimer* m_refresh = nullptr;
    QPointer<QMessageBox> m_alert;
};
