#pragma once

#include <QWidget>

// The false-colour scale read out: a swatch and a name for each band, from
// black to clipped, in one row.
class FalseColourLegendView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 22;
    explicit FalseColourLegendView(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
