/*
 * Turns mouse and Space input into one hold at a time, remembered in m_held with the source that
 * began it. The event handlers go through press() and release(), which alone change that state and
 * emit the signals. Losing the button's enabled state, visibility or, for Space, focus also ends
 * the hold.
 */
#include "widgets/MouseDownUpButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

MouseDownUpButton::MouseDownUpButton(QWidget* parent)
    : QPushButton(parent) {}

MouseDownUpButton::MouseDownUpButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {}

void MouseDownUpButton::press(Source source) {
    if (m_held != Source::None)
        return;
    // Set before the signal, so a slot that disables or hides the button at once still gets its
    // mouseUp().
    m_held = source;
    emit mouseDown();
}

void MouseDownUpButton::release(Source source) {
    // Source::None ends a hold from either source. Otherwise only the source that began it counts:
    // releasing Space during a mouse hold emits nothing.
    if (m_held == Source::None || (source != Source::None && source != m_held))
        return;
    m_held = Source::None;
    emit mouseUp();
}

void MouseDownUpButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled())
        press(Source::Mouse);
}

void MouseDownUpButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the button still ends the hold; unlike clicked(),
    // leaving the button while pressed does not.
    QPushButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        release(Source::Mouse);
}

void MouseDownUpButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        // A held key repeats as press and release pairs; without this check one hold would become
        // many.
        if (!event->isAutoRepeat() && isEnabled()) {
            setDown(true);
            press(Source::Key);
        }
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void MouseDownUpButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) {
            setDown(false);
            release(Source::Key);
        }
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void MouseDownUpButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        setDown(false);
        release(Source::None);
    }
}

void MouseDownUpButton::hideEvent(QHideEvent* event) {
    QPushButton::hideEvent(event);
    setDown(false);
    release(Source::None);
}

void MouseDownUpButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    // The key release would go to another widget.
    if (m_held == Source::Key) {
        setDown(false);
        release(Source::Key);
    }
}
