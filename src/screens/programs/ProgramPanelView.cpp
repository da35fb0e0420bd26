/*
 * Holds what the program panels have in common: white captions, menu selection by text, Escape as
 * a stop key, and one end alert at a time. A subclass supplies its program through
 * shootingProgram() and its alert name to openEndAlert(), which replaces an open alert of that
 * name and remembers the new one for closeEndAlert().
 */
#include "screens/programs/ProgramPanelView.h"

#include "programs/ShootingProgram.h"
#include "widgets/SheetAlert.h"
#include "widgets/ZunoTexts.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

ProgramPanelView::ProgramPanelView(QWidget* parent)
    : LayerView(QColor(0, 0, 0, 153), parent) {
    setFixedSize(kWidth, kHeight);
    // Without a focus policy the panel would get no key presses, and Escape would not reach
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
}

QLabel* ProgramPanelView::whiteLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

void ProgramPanelView::selectItem(QComboBox* menu, const QString& text) {
    // The match is exact and case-sensitive; a text not found gives -1 and the current item stays.
    const int at = menu->findText(text);
    if (at >= 0)
        menu->setCurrentIndex(at);
}

// Escape is taken only while the program runs; when idle it goes to the base class like other
// keys.
void ProgramPanelView::keyPressEvent(QKeyEvent* event) {
    ShootingProgram& program = shootingProgram();
    if (event->key() == Qt::Key_Escape && program.isRunning()) {
        program.requestStop();
        event->accept();
        return;
    }
    LayerView::keyPressEvent(event);
}

// The search starts at the window, since alerts are opened on the window and not inside the panel.
QMessageBox* ProgramPanelView::findAlert(const char* name) const {
    const QWidget* host = window() ? window() : this;
    return host->findChild<QMessageBox*>(QString::fromLatin1(name));
}

QMessageBox* ProgramPanelView::openEndAlert(const char* name, const QString& title,
                                            const QString& text, const QString& informative,
                                            bool success) {
    if (QMessageBox* open = findAlert(name))
        open->close();
    QMessageBox* box = SheetAlert::open(window(), this, title, text, informative,
                                        ZunoTexts::localized("Confirm"), QString(), {});
    box->setObjectName(QString::fromLatin1(name));
    // A guarded pointer: it turns null when the box is deleted, so closeEndAlert() may come at any
    // later time.
    m_endAlert = box;
    if (success)
        box->setIcon(QMessageBox::Information);
    return box;
}

void ProgramPanelView::closeEndAlert() {
    if (m_endAlert)
        m_endAlert->close();
}
