#pragma once

#include "programs/TimeLapseProgram.h"
#include "screens/programs/ProgramPanelView.h"

class QComboBox;
class QLabel;
class QMessageBox;

// The time-lapse panel over live view: the frame count, the start delay and
// the interval, or the progress of the job the box runs, and the alerts. It
// shows its program's state and forwards presses; the program does the work.
class TimeLapseView : public ProgramPanelView {
    Q_OBJECT
public:
    explicit TimeLapseView(QWidget* parent);
    // With the clock the program waits on (tests run the poll waits by hand).
    TimeLapseView(Clock& clock, QWidget* parent);

    TimeLapseProgram& program() { return m_program; }
    ShootingProgram& shootingProgram() override { return m_program; }
    // The job the menus describe.
    TimeLapseProgram::Settings settings() const;

    // The frame-count menu's titles: 1 to 50, 60 to 100 by 10, 150 to 1000
    // by 50.
    static QStringList frameCountTitles();

    QComboBox* numberButton() const { return m_numberButton; }
    QComboBox* startHoursButton() const { return m_start[0]; }
    QComboBox* startMinButton() const { return m_start[1]; }
    QComboBox* startSecButton() const { return m_start[2]; }
    QComboBox* intervalHoursButton() const { return m_interval[0]; }
    QComboBox* intervalMinButton() const { return m_interval[1]; }
    QComboBox* intervalSecButton() const { return m_interval[2]; }
    QWidget* customView() const { return m_customView; }
    QWidget* countView() const { return m_countView; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QLabel* shootLabel() const { return m_shootLabel; }
    QLabel* endLabel() const { return m_endLabel; }
    QLabel* statusLabel() const { return m_statusLabel; }
    // The alert while it is open.
    QMessageBox* alert() const;

public slots:
    // The shutter button while the program is shown: sends a job, or
    // cancels the running one.
    void shootButtonOnClick();
    // Looks for a job already running on the box (when the program is entered).
    void probe();

private:
    void refresh();
    void showEnd(const ProgramEnd& end);
    void showAlert(const QString& text, const QString& informative, bool success = false);
    void restoreSettings();
    void rememberSettings() const;

    TimeLapseProgram m_program;
    QWidget* m_customView = nullptr;
    QWidget* m_countView = nullptr;
    QComboBox* m_numberButton = nullptr;
    QComboBox* m_start[3] = {};
    QComboBox* m_interval[3] = {};
    QLabel* m_timeLabel = nullptr;
    QLabel* m_shootLabel = nullptr;
    QLabel* m_endLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
};
