#pragma once

#include <QWidget>

class MouseDownUpButton;
class QLabel;
class QPushButton;
class StopwatchLabel;

// The bar under live view: the live-view switch, autofocus, the quick menu,
// the shutter with its elapsed time and the burst count, and the manual-focus
// buttons, in that order from left to right (and for Tab).
class ShutterBar : public QWidget {
    Q_OBJECT
public:
    explicit ShutterBar(QWidget* parent = nullptr);

    QPushButton* activeButton() const { return m_activeButton; }
    QPushButton* autofocusButton() const { return m_autofocusButton; }
    QPushButton* quickmenuButton() const { return m_quickmenuButton; }
    MouseDownUpButton* triggerButton() const { return m_triggerButton; }
    QLabel* burstLabel() const { return m_burstLable; }
    StopwatchLabel* shutterTimer() const { return m_shutterTimer; }
    MouseDownUpButton* nearerButton() const { return m_nearerButton; }
    MouseDownUpButton* farerButton() const { return m_farerButton; }

    // The picture and its name, which tests and the accessibility tree read.
    static void setPicture(QPushButton* button, const QString& name);
    void setTriggerPicture(const QString& name);
    void showBurstCount(qint64 count);
    // The elapsed time of a held bulb, a time exposure or a movie.
    void runShutterTimer(bool running);
    void setManualFocusEnabled(bool enabled);
    // The focus buttons' pictures for their state and the stored step size.
    void refreshFocusButtons();

private:
    QPushButton* m_activeButton = nullptr;
    QPushButton* m_autofocusButton = nullptr;
    QPushButton* m_quickmenuButton = nullptr;
    MouseDownUpButton* m_triggerButton = nullptr;
    QLabel* m_burstLable = nullptr;
    StopwatchLabel* m_shutterTimer = nullptr;
    MouseDownUpButton* m_nearerButton = nullptr;
    MouseDownUpButton* m_farerButton = nullptr;
};
