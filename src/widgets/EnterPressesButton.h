#pragma once

#include <QObject>

// Application-wide: Return or Enter presses the focused button (push, tool,
// check or radio button), as Space does. On the capture page Space is the
// shutter, so without this a focused button could not be pressed from the
// keyboard there; a page's own Return shortcut yields to a focused button.
class EnterPressesButton : public QObject {
    Q_OBJECT
public:
    explicit EnterPressesButton(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
