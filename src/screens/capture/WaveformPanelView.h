#pragma once

#include <QImage>
#include <QWidget>

// The waveform or RGB parade over live view, placed like the live histogram
// panel: in the area's top-right corner, or just below the histogram when
// that is shown. A click switches between luma and the parade.
class WaveformPanelView : public QWidget {
    Q_OBJECT
public:
    explicit WaveformPanelView(QWidget* parent = nullptr);

    void setDrawing(const QImage& drawing);
    const QImage& drawing() const { return m_drawing; }
    // `histogram`: the histogram panel's geometry while it shows, else null.
    void layoutIn(QSize area, const QRect& histogram);

signals:
    void modeSwitchAsked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_drawing;
};
