#include "capture/OverlayReference.h"

#include "storage/ZUNOFileManager.h"

OverlayReference::OverlayReference(ZUNOFileManager& files, QObject* parent)
    : QObject(parent)
    , m_loader(files) {
    connect(&m_loader, &OverlayReferenceLoader::loaded, this, &OverlayReference::loaded);
}

OverlayReference::OverlayReference(QObject* parent)
    : OverlayReference(ZUNOFileManager::sharedInstance(), parent) {}

void OverlayReference::follow(const QString& stored, const QString& lastCapture) {
    const QString next = wanted(stored, lastCapture);
    if (next == m_reference)
        return;
    m_reference = next;
    if (next.isEmpty()) {
        m_loader.cancel();
        m_picture = QImage();
        emit pictureChanged();
        return;
    }
    m_loader.load(next, QSize(kFitIn, kFitIn));
}

void OverlayReference::loaded(const QString& reference, const QImage& picture) {
    if (reference != m_reference)
        return;
    m_picture = picture;
    emit pictureChanged();
}
