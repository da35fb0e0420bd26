#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A plain view that paints a background colour (with its alpha) and optional
// rounded corners; the counterpart of a layer-backed view.
class LayerView : public QWidget {
    Q_OBJECT
public:
    explicit LayerView(QWidget* parent = nullptr);
    explicit LayerView(const QColor& background, QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    // A one-pixel outline; transparent (the default) draws none.
    void setBorderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Subclasses draw over the background here.
    virtual void paintContent(QPainter& painter);

private:
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    QColor m_border = Qt::transparent;
};
