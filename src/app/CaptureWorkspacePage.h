#pragma once

#include "LayerView.h"

class QLabel;

// The capture page of the main window until the capture workspace arrives:
// a labelled page that follows the connection state.
class CaptureWorkspacePage : public LayerView {
    Q_OBJECT
public:
    explicit CaptureWorkspacePage(QWidget* parent = nullptr);

    QString connectionText() const;
    // The text for the application's connection status now.
    static QString connectionTextNow();

private:
    void connectStatusDidChange();

    QLabel* m_title;
    QLabel* m_state;
};
