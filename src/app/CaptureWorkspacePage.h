#pragma once

#include "widgets/LayerView.h"

class QLabel;
class QPushButton;

// The capture page of the main window until the capture workspace arrives:
// a labelled page that follows the connection state.
class CaptureWorkspacePage : public LayerView {
    Q_OBJECT
public:
    explicit CaptureWorkspacePage(QWidget* parent = nullptr);

    QString connectionText() const;
    // What to check when no camera is usable; empty while one is.
    QString hintText() const;
    QPushButton* connectionButton() const { return m_connectionButton; }
    // Offered while the connection chain runs.
    QPushButton* cancelButton() const { return m_cancelButton; }
    // The text for the application's connection status now.
    static QString connectionTextNow();

Q_SIGNALS:
    // The user asked for the connection screen.
    void connectionScreenRequested();

private:
    void connectStatusDidChange();
    void showConnecting();
    void showCancelled();

    QLabel* m_title;
    QLabel* m_state;
    QLabel* m_hint;
    QPushButton* m_connectionButton;
    QPushButton* m_cancelButton;
    // The status this page last showed: a box gone from a working
    // connection is said to be lost, not merely not found.
    long m_shownStatus = -1;
    bool m_lost = false;
};
