#pragma once

#include "widgets/LayerView.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QMessageBox;
class ShootingProgram;

// What the shooting programs' panels over live view share: the 60 % black
// 480 x 272 layer, the keyboard focus, Escape stopping a running program the
// way its button does, and the end alert. The workspace asks any of them for
// its program through shootingProgram().
class ProgramPanelView : public LayerView {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 272;

    explicit ProgramPanelView(QWidget* parent);

    virtual ShootingProgram& shootingProgram() = 0;

    // A label in the panels' white text.
    static QLabel* whiteLabel(const QString& text, QWidget* parent);
    // Selects the menu item titled `text`; nothing when there is none.
    static void selectItem(QComboBox* menu, const QString& text);
    // Closes the end alert (or stop failure) still open, if any.
    void closeEndAlert();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The alert named `name` while it is open.
    QMessageBox* findAlert(const char* name) const;
    // Closes the alert named `name` still open and opens a new one with a
    // Confirm button in its place; a success says so with the information
    // icon, not the warning one.
    QMessageBox* openEndAlert(const char* name, const QString& title, const QString& text,
                              const QString& informative, bool success = false);

private:
    QPointer<QMessageBox> m_endAlert;
};
