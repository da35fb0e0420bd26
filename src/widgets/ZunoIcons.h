#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// The one way to the application's pictures: SVG resources under :/icons,
// looked up by the names the screens use. A name that does not resolve gives a
// null pixmap (and a warning once), and missingNames() lets tests catch it.
// Pixmaps and icons are GUI-thread objects: call these from the GUI thread.
class ZunoIcons {
public:
    static QString resourcePath(const QString& name);
    static bool exists(const QString& name);

    // The picture rendered into `size` (device-independent pixels). With
    // Qt::KeepAspectRatio it is centred inside `size` on a transparent ground;
    // Qt::IgnoreAspectRatio stretches it (the framing grids).
    static QPixmap pixmap(const QString& name, const QSize& size, qreal devicePixelRatio = 1.0,
                          Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
    static QPixmap pixmap(const QString& name, int extent, qreal devicePixelRatio = 1.0) {
        return pixmap(name, QSize(extent, extent), devicePixelRatio);
    }
    // The picture's own size (its view box), or an invalid size when missing.
    static QSize naturalSize(const QString& name);
    // An icon with crisp renderings for the usual button sizes, and dimmed
    // ones for disabled buttons; null when missing.
    static QIcon icon(const QString& name);
    // Opacity of the disabled renderings.
    static constexpr qreal kDisabledOpacity = 0.35;
    static QPixmap dimmed(const QPixmap& normal);
    // The picture in one colour, as a checkable button's icon: `offColor`
    // while unchecked, `onColor` while checked (dimmed when disabled).
    static QIcon tintedIcon(const QString& name, const QColor& offColor, const QColor& onColor);
    static QPixmap tinted(const QPixmap& source, const QColor& color);

    static QStringList availableNames();
    static QStringList missingNames(const QStringList& names);
};
