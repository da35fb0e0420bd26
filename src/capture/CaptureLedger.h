#pragma once

#include "capture/CaptureIntake.h"
#include "storage/CaptureProgress.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class ZUNODataManager;

// Writes down in the catalogue how far each picture the intake takes in has
// come (seen, thumbnail, downloaded, the last download failure) for the
// camera now connected, and tells the intake which files came in already, so that one reported
// again (by the event list after a catch-up, or in a later run) is not taken twice. Records nothing
// while no camera is named. GUI thread.
class CaptureLedger : public QObject {
    Q_OBJECT
public:
    CaptureLedger(CaptureIntake& intake, ZUNODataManager& catalogue, QObject* parent = nullptr);

    // Named, the camera takes over what was recorded before in memory.
    void setCamera(const QString& camera);
    QString camera() const { return m_camera; }
    // Taken: the file of the camera is being taken in, or has come in as far
    // as is wanted (its thumbnail, or, with thumbnails off, it was seen).
    // Unfinished: seen before, its thumbnail never came.
    CaptureIntake::Record record(const QString& entry) const;
    // Recorded as downloaded, and the file saved is still in its place.
    bool alreadySaved(const QString& entry) const;

signals:
    // A record changed: what waits for a download may have too.
    void progressChanged();

private:
    void accepted(const QStringList& entries);
    void thumbnailStored(const QString& entry);
    void fullFileSaved(const QString& entry, bool ok);
    void fullFileFailed(const QString& entry, const QString& reason);
    // Changes the entry's record (made first when `create`); kept in memory
    // while no camera is named.
    void update(const QString& entry, bool create,
                const std::function<void(CaptureProgress&)>& change);

    ZUNODataManager& m_catalogue;
    QString m_camera;
    // Accepted by the intake and not through it yet.
    QSet<QString> m_inFlight;
    QHash<QString, CaptureProgress> m_early;
};
