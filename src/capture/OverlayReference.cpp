/*
 * Keeps the decoded picture for whichever reference is wanted now. follow() passes a changed
 * reference to the loader, and loaded() takes the result, trying a thumbnail once before it gives
 * up. m_reference holds what was asked for and m_loading what is being read for it, so the two
 * differ only during and after a thumbnail try.
 */
#include "capture/OverlayReference.h"

#include "storage/CardEntry.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

#include <QUrl>

OverlayReference::OverlayReference(ZUNOFileManager& files, ThumbnailOf thumbnailOf, QObject* parent)
    : QObject(parent)
    , m_loader(files)
    , m_thumbnailOf(std::move(thumbnailOf)) {
    connect(&m_loader, &OverlayReferenceLoader::loaded, this, &OverlayReference::loaded);
}

OverlayReference::OverlayReference(QObject* parent)
    : OverlayReference(
          ZUNOFileManager::sharedInstance(),
          [](const QString& entry) {
              const auto capture =
                  ZUNODataManager::sharedInstance().captureWithCaptureID(CardEntry::fromBox(entry));
              return capture ? capture->localPath : QString();
          },
          parent) {}

void OverlayReference::follow(const QString& stored, const QString& lastCapture) {
    const QString next = wanted(stored, lastCapture);
    // Also skips a reference that turned out unreadable: it is read again only after another one
    // was followed.
    if (next == m_reference)
        return;
    m_reference = next;
    m_loading = next;
    m_unreadable = false;
    if (next.isEmpty()) {
        // Overtakes a load still running, so that it can't bring a picture back after the overlay
        // was cleared.
        m_loader.cancel();
        m_picture = QImage();
        emit pictureChanged();
        return;
    }
    m_loader.load(next, QSize(kFitIn, kFitIn));
}

void OverlayReference::loaded(const QString& reference, const QImage& picture) {
    if (reference != m_loading)
        return;
    // m_loading equals m_reference only on the first try, so a thumbnail that fails too ends as
    // unreadable instead of looping.
    if (picture.isNull() && m_loading == m_reference && !QUrl(m_reference).isLocalFile() &&
        m_thumbnailOf) {
        const QString thumbnail = m_thumbnailOf(m_reference);
        if (!thumbnail.isEmpty()) {
            m_loading = OverlayReferenceLoader::referenceForFile(thumbnail);
            m_loader.load(m_loading, QSize(kFitIn, kFitIn));
            return;
        }
    }
    m_picture = picture;
    m_unreadable = picture.isNull();
    emit pictureChanged();
}
