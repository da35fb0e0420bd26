#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

// A picture stretched to the view on both axes and transparent to the mouse:
// the focus-peaking and clipping overlays (an analysed picture), the framing
// grid and the focus frames (a named icon, rendered anew for each size).
class PeakingOverlayView : public QWidget {
    Q_OBJECT
public:
    explicit PeakingOverlayView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void setImageName(const QString& name);
    void clear();

    const QImage& image() const { return m_image; }
    QString imageName() const { return m_name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QString m_name;
    QPixmap m_rendered; // m_name at the last painted size
};
