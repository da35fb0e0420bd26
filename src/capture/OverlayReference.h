#pragma once

#include "capture/OverlayReferenceLoader.h"

#include <QImage>
#include <QObject>
#include <QString>

// The overlay's reference picture as the workspace follows it: the stored
// choice, or the last capture while nothing is stored. A new choice is read
// in the background; the picture before it stays until the new one is in.
class OverlayReference : public QObject {
    Q_OBJECT
public:
    // Decoded within this size: more than a live-view frame needs.
    static constexpr int kFitIn = 1920;

    explicit OverlayReference(ZUNOFileManager& files, QObject* parent = nullptr);
    explicit OverlayReference(QObject* parent = nullptr);

    static QString wanted(const QString& stored, const QString& lastCapture) {
        return stored.isEmpty() ? lastCapture : stored;
    }
    // Reads the wanted picture when it is not the one read or being read.
    void follow(const QString& stored, const QString& lastCapture);
    // Null before the first picture is in, or when the wanted one is unreadable.
    const QImage& picture() const { return m_picture; }
    const QString& reference() const { return m_reference; }

signals:
    void pictureChanged();

private:
    void loaded(const QString& reference, const QImage& picture);

    OverlayReferenceLoader m_loader;
    QString m_reference; // asked for last
    QImage m_picture;
};
