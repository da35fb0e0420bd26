/*
 * Renders SVG resources into pixmaps on demand and keeps the results in QPixmapCache. The icon
 * builders check a name once, then take a rendering from pixmap() for each size and ratio and
 * derive the tinted and dimmed variants from it. Names go through exists() before a renderer opens
 * the file, and a name that fails gives a null or invalid result instead of an error.
 */
#include "widgets/ZunoIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QtDebug>

// Stays at file scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initIconResources() {
    // The resource lives in a static library; make sure it is registered.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(done);
}

// The set lives as long as the process, so a name asked for at many sizes is still reported once.
static void warnMissingOnce(const QString& name) {
    static QMutex mutex;
    static QSet<QString> warned;
    QMutexLocker lock(&mutex);
    if (!warned.contains(name)) {
        warned.insert(name);
        qWarning("ZunoIcons: no picture named \"%s\"", qPrintable(name));
    }
}

// Only builds the path and does not check the name; call exists() before opening the result.
QString ZunoIcons::resourcePath(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

bool ZunoIcons::exists(const QString& name) {
    initIconResources();
    // Plain names only, so that no name reaches outside the icon folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(name).hasMatch() && QFileInfo::exists(resourcePath(name));
}

QSize ZunoIcons::naturalSize(const QString& name) {
    if (!exists(name))
        return {};
    QSvgRenderer renderer(resourcePath(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QPixmap ZunoIcons::pixmap(const QString& name, const QSize& size, qreal devicePixelRatio,
                          Qt::AspectRatioMode mode) {
    // QSize::isEmpty() is true when either side is zero or negative, so no pixmap without area
    // reaches the painter.
    if (size.isEmpty() || devicePixelRatio <= 0)
        return {};
    // The key must hold every input that changes the pixels, or one variant would be returned for
    // another. Name "a" at 16x16, ratio 2, keeping the aspect ratio gives "zuno:a:16x16@2:1".
    // Failures are not cached, so a missing name is looked up again each time.
    const QString key = QStringLiteral("zuno:%1:%2x%3@%4:%5")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio)
                            .arg(int(mode));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    if (!exists(name)) {
        warnMissingOnce(name);
        return {};
    }
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid()) {
        warnMissingOnce(name);
        return {};
    }
    // The canvas is measured in physical pixels: 16x16 at ratio 2 becomes 32x32.
    QPixmap out(size * devicePixelRatio);
    out.fill(Qt::transparent);
    QRectF target(QPointF(0, 0), QSizeF(out.size()));
    if (mode != Qt::IgnoreAspectRatio) {
        // A 20x10 picture on a 32x32 canvas scales to 32x16 and is placed at (0, 8), leaving equal
        // transparent bands above and below.
        QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(target.size(), mode);
        target = QRectF(
            QPointF((target.width() - fitted.width()) / 2, (target.height() - fitted.height()) / 2),
            fitted);
    }
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    painter.end();
    // Set only after painting: until then the painter's units are physical pixels, which is what
    // `target` is measured in. Set earlier, the picture would be drawn too large at ratio 2.
    out.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, out);
    return out;
}

// An icon of `name` at the usual button sizes; `addRenderings` puts each
// rendering's variants into it.
template <typename AddRenderings>
static QIcon renderedIcon(const QString& name, AddRenderings addRenderings) {
    // Checked up front so that a missing name gives a null icon without trying all eight
    // renderings (four extents at two ratios).
    if (!ZunoIcons::exists(name)) {
        warnMissingOnce(name);
        return {};
    }
    QIcon result;
    for (int extent : {16, 24, 32, 48}) {
        for (qreal ratio : {1.0, 2.0})
            addRenderings(result, ZunoIcons::pixmap(name, extent, ratio));
    }
    return result;
}

QIcon ZunoIcons::icon(const QString& name) {
    return renderedIcon(name, [](QIcon& icon, const QPixmap& normal) {
        icon.addPixmap(normal);
        icon.addPixmap(dimmed(normal), QIcon::Disabled);
    });
}

QIcon ZunoIcons::tintedIcon(const QString& name, const QColor& offColor, const QColor& onColor) {
    return renderedIcon(name, [&](QIcon& icon, const QPixmap& source) {
        // Off and On are the unchecked and checked states of a button. The disabled variants are
        // dimmed from the tinted pixmaps, so a disabled button still shows which state it is in.
        const QPixmap off = tinted(source, offColor);
        const QPixmap on = tinted(source, onColor);
        icon.addPixmap(off, QIcon::Normal, QIcon::Off);
        icon.addPixmap(on, QIcon::Normal, QIcon::On);
        icon.addPixmap(dimmed(off), QIcon::Disabled, QIcon::Off);
        icon.addPixmap(dimmed(on), QIcon::Disabled, QIcon::On);
    });
}

QPixmap ZunoIcons::tinted(const QPixmap& source, const QColor& color) {
    // The copy shares its pixels with `source` until the painter opens on it; then it detaches, so
    // the caller's pixmap stays unchanged.
    QPixmap result = source;
    QPainter painter(&result);
    // Keeps the picture's shape and coverage, replaces its colours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), source.size()), color);
    return result;
}

// The style's own disabled variant keeps white artwork white on the dark
// theme, so a disabled button would look enabled.
QPixmap ZunoIcons::dimmed(const QPixmap& normal) {
    QPixmap result(normal.size());
    // Must match the source before painting. With ratio 1 here, a ratio 2 source would be drawn at
    // half its size in the corner.
    result.setDevicePixelRatio(normal.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(kDisabledOpacity);
    painter.drawPixmap(0, 0, normal);
    return result;
}

QStringList ZunoIcons::availableNames() {
    initIconResources();
    QStringList names;
    const QStringList files = QDir(QStringLiteral(":/icons")).entryList({"*.svg"}, QDir::Files);
    for (const QString& file : files)
        names << QFileInfo(file).completeBaseName();
    return names;
}

QStringList ZunoIcons::missingNames(const QStringList& names) {
    QStringList missing;
    for (const QString& name : names) {
        // Rendering, rather than calling exists(), also catches a file that is present but is not
        // a valid SVG.
        if (pixmap(name, 16).isNull())
            missing << name;
    }
    return missing;
}
