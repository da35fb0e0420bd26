#pragma once

#include "widgets/LayerView.h"

// A plain view with the application's 1-point border (white level 0.8 at
// 50 % opacity) around its background.
class BorderedView : public LayerView {
    Q_OBJECT
public:
    explicit BorderedView(QWidget* parent = nullptr);

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    bool isBorderVisible() const { return m_borderVisible; }
    void setBorderVisible(bool visible);

protected:
    void paintContent(QPainter& painter) override;
    // The area inside the border, where content goes.
    QRect contentRect() const;

private:
    QColor m_borderColor;
    bool m_borderVisible = true;
};
