#pragma once

#include <QPushButton>

// A button that reports the press and the release separately, as the shutter
// and the manual-focus buttons need: mouseDown() on a left-button press or on
// Space while focused, mouseUp() on the matching release. Every mouseDown() is
// followed by exactly one mouseUp(), also when the button is disabled or hidden
// while held, so that a held shutter is never left open.
class MouseDownUpButton : public QPushButton {
    Q_OBJECT
public:
    explicit MouseDownUpButton(QWidget* parent = nullptr);
    explicit MouseDownUpButton(const QString& text, QWidget* parent = nullptr);

    // True between mouseDown() and mouseUp().
    bool isHeld() const { return m_held != Source::None; }

signals:
    void mouseDown();
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Source { None, Mouse, Key };
    void press(Source source);
    void release(Source source);

    Source m_held = Source::None;
};
