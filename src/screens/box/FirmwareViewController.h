#pragma once

#include "core/FirmwareUpdateFlow.h"

#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QLabel;
class QPushButton;
class SpinnerView;

// The sheet that follows a firmware update: the step under way, the warning
// not to switch the box off during the upload, the countdown with "Finish"
// disabled, and the outcome.
class FirmwareProgressSheet : public QDialog {
    Q_OBJECT
public:
    explicit FirmwareProgressSheet(QWidget* parent = nullptr);

    void setMessage(const QString& text);
    void setStep(const QString& step);                 // "Step 2 of 4", or empty
    void setCountdown(std::optional<double> fraction); // nothing: spinning
    void setFinishEnabled(bool enabled);

    QLabel* messageLabel() const { return m_message; }
    QPushButton* finishButton() const { return m_finish; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_step = nullptr;
    QLabel* m_message = nullptr;
    SpinnerView* m_spinner = nullptr;
    QPushButton* m_finish = nullptr;
};

// The screen side of the box firmware update: the confirmation, the progress
// sheet and the alerts on the main window, over the application's
// FirmwareUpdateFlow. Started from the preferences panel and the connection
// screen.
class FirmwareViewController : public QObject {
    Q_OBJECT
public:
    FirmwareViewController(FirmwareUpdateFlow* flow, QWidget* window, QObject* parent = nullptr);

    // Tests give other files; the application sends the bundled ones.
    void setFiles(const FirmwareUpdateFlow::Files& files) { m_files = files; }

    // The preferences panel's button: says so when the stored version is
    // current, else updateAction(). The connection screen calls
    // updateAction() directly.
    void btnFirmwareUpdateAction(QWidget* panel);
    void updateAction();

    // What is open now, for tests.
    FirmwareProgressSheet* progressSheet() const { return m_sheet; }

Q_SIGNALS:
    // "Finish" was pressed, or the run ended otherwise: the connection
    // screen's buttons may be enabled again.
    void updateEnded();

private:
    void begin();
    void stateChanged(FirmwareUpdateFlow::State state);
    void countdownTicked(int secondsLeft);
    void finished(FirmwareUpdateFlow::Outcome outcome);
    void showUpdateFail();
    void closeSheet();
    QMessageBox* openAlert(QWidget* on, const QString& text, const QString& informative,
                           const QString& acceptTitle, const QString& rejectTitle,
                           std::function<void(bool)> answered = {});
    QString problemText(const FirmwareFileProblem& problem) const;

    QPointer<FirmwareUpdateFlow> m_flow;
    QPointer<QWidget> m_window;
    FirmwareUpdateFlow::Files m_files;
    QPointer<FirmwareProgressSheet> m_sheet;
};
