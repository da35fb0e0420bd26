#pragma once

#include <QLabel>

// A one-line label for text that may not fit, such as a folder path: the
// whole text when there is room, else its middle left out
// ("/home/…/Pictures"), with the whole text as the tooltip. It asks for the
// width of its whole text, but never more than its maximum width, and makes
// do with a few characters: a layout never grows for it. text() is always
// the whole text. Plain text only, and not selectable.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as painted at the current width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;
    // Frame and margin around the text.
    QSize extent(int textWidth) const;
};
