#pragma once

#include "capture/OverlayReferenceLoader.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

// The overlay's reference picture as the workspace follows it: the stored
// choice, or the last capture while nothing is stored. A new choice is read
// in the background; the picture before it stays until the new one is in.
// A capture whose full-size file does not decode (a RAW file) is shown by its
// thumbnail instead.
class OverlayReference : public QObject {
    Q_OBJECT
public:
    // Decoded within this size: more than a live-view frame needs.
    static constexpr int kFitIn = 1920;

    // The local thumbnail of a card entry, or nothing.
    using ThumbnailOf = std::function<QString(const QString& entry)>;

    OverlayReference(ZUNOFileManager& files, ThumbnailOf thumbnailOf, QObject* parent = nullptr);
    // The shared file manager, and the catalogue's thumbnails.
    explicit OverlayReference(QObject* parent = nullptr);

    static QString wanted(const QString& stored, const QString& lastCapture) {
        return stored.isEmpty() ? lastCapture : stored;
    }
    // Reads the wanted picture when it is not the one read or being read.
    void follow(const QString& stored, const QString& lastCapture);
    // Null before the first picture is in, or when the wanted one is unreadable.
    const QImage& picture() const { return m_picture; }
    const QString& reference() const { return m_reference; }
    // The wanted picture was read and gave nothing (gone, or not a picture).
    bool unreadable() const { return m_unreadable; }

signals:
    void pictureChanged();

private:
    void loaded(const QString& reference, const QImage& picture);

    OverlayReferenceLoader m_loader;
    ThumbnailOf m_thumbnailOf;
    QString m_reference; // asked for last
    QString m_loading;   // being read for it: itself, or its thumbnail
    QImage m_picture;
    bool m_unreadable = false;
};
