/*
 * Filters key events so that a focused, enabled button claims Return or Enter: eventFilter() asks
 * focusedButton() first on the shortcut override and again on the key press, and clicks on the
 * press.
 */
#include "widgets/EnterPressesButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace {
QAbstractButton* focusedButton(QObject* watched, QEvent* event) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return nullptr;
    // Enter on the numeric keypad carries KeypadModifier, so that one is let through; Ctrl+Return,
    // for example, is left to others.
    if (key->modifiers() & ~(Qt::KeypadModifier))
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || button != QApplication::focusWidget() || !button->isEnabled())
        return nullptr;
    return button;
}
} // namespace

EnterPressesButton::EnterPressesButton(QObject* parent)
    : QObject(parent) {}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The focused button takes the key before any Return shortcut.
        if (focusedButton(watched, event)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (QAbstractButton* button = focusedButton(watched, event)) {
            // A held key keeps sending presses. The repeats are consumed without a click, so one
            // long press clicks once.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                button->animateClick();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
