/*
 * Moves a single QFocusFrame to the widget that gains focus, driven by QApplication::focusChanged;
 * the frame is created on first need and then reused.
 */
#include "widgets/KeyboardFocusFrame.h"

#include <QApplication>
#include <QFocusFrame>

KeyboardFocusFrame::KeyboardFocusFrame(QObject* parent)
    : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

KeyboardFocusFrame::~KeyboardFocusFrame() {
    // The frame is parented to widgets, not to this object, hence the explicit delete; the
    // QPointer is null if a parent already destroyed it.
    delete m_frame;
}

QWidget* KeyboardFocusFrame::framed() const {
    return m_frame ? m_frame->widget() : nullptr;
}

void KeyboardFocusFrame::follow(QWidget* now) {
    // Windows and widgets that take no keyboard focus have nothing to frame.
    if (!now || now->isWindow() || !(now->focusPolicy() & Qt::TabFocus)) {
        if (m_frame)
            m_frame->setWidget(nullptr);
        return;
    }
    if (!m_frame) {
        m_frame = new QFocusFrame(now);
        m_frame->setObjectName(QStringLiteral("keyboardFocusFrame"));
    }
    m_frame->setWidget(now);
}
