#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

// One frame, drawn by the style sheet's QFocusFrame rule, that follows the
// focused control application-wide: Fusion's own focus marks all but vanish
// on the dark theme. The frame is not a control: assistive technology skips
// it.
class KeyboardFocusFrame : public QObject {
    Q_OBJECT
public:
    explicit KeyboardFocusFrame(QObject* parent = nullptr);
    ~KeyboardFocusFrame() override;
    QWidget* framed() const;

private:
    void follow(QWidget* now);

    QPointer<QFocusFrame> m_frame;
};
