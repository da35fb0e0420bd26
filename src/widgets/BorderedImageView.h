#pragma once

#include "widgets/BorderedView.h"

#include <QImage>
#include <QPixmap>

// A bordered view showing one picture scaled proportionally, up or down, to
// fit inside the border. The picture is either an image (a live-view frame, a
// thumbnail) or a named icon, which is rendered anew at the view's size.
class BorderedImageView : public BorderedView {
    Q_OBJECT
public:
    explicit BorderedImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void setPixmap(const QPixmap& pixmap);
    // A picture from ZunoIcons; false (and the view emptied) for an unknown name.
    bool setImageName(const QString& name);
    void clear();

    QString imageName() const { return m_name; }
    bool hasImage() const { return !m_image.isNull() || !m_name.isEmpty(); }
    QSize imageSize() const;
    // Where the picture lands inside the view, for overlays kept over it.
    QRect displayedRect() const;

protected:
    void paintContent(QPainter& painter) override;

private:
    QImage m_image;
    QString m_name;
};
