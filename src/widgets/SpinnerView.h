#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A spinning progress indicator: `lineCount` spokes of `lineLength` ×
// `lineWidth` starting `innerMargin` from the centre, the brightest one turning
// around, on an optional rounded background. It also carries a progress value
// (0 to 1) that callers may use as a countdown; when the view is determinate
// the value is drawn as a ring around the spokes.
class SpinnerView : public QWidget {
    Q_OBJECT
public:
    explicit SpinnerView(QWidget* parent = nullptr);

    int lineCount() const { return m_lineCount; }
    void setLineCount(int count);
    qreal lineLength() const { return m_lineLength; }
    void setLineLength(qreal length);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    qreal innerMargin() const { return m_innerMargin; }
    void setInnerMargin(qreal margin);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    double progress() const { return m_progress; }
    // Clamped to 0..1.
    void setProgress(double value);
    bool isDeterminate() const { return m_determinate; }
    void setDeterminate(bool determinate);

    // The spokes turn every `intervalMs` while animating; the view starts when
    // shown and stops when hidden.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    void setInterval(int intervalMs) { m_timer.setInterval(intervalMs); }
    // Index of the brightest spoke.
    int position() const { return m_position; }
    // One turn step, as the timer does.
    void advance();

    QSize sizeHint() const override;

signals:
    void progressChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_lineCount = 10;
    qreal m_lineLength = 20;
    qreal m_lineWidth = 5;
    qreal m_innerMargin = 20;
    QColor m_color = Qt::white;
    QColor m_background = QColor(0, 0, 0, 153);
    qreal m_cornerRadius = 25;
    double m_progress = 0;
    bool m_determinate = false;
    int m_position = 0;
};
