#include "capture/CaptureLedger.h"

#include "base/ZUNODefaults.h"
#include "capture/CaptureIntake.h"
#include "capture/CardOrder.h"
#include "storage/ZUNODataManager.h"

#include <QtDebug>

CaptureLedger::CaptureLedger(CaptureIntake& intake, ZUNODataManager& catalogue, QObject* parent)
    : QObject(parent)
    , m_catalogue(catalogue) {
    intake.setTakenFilter([this](const QString& entry) { return isTaken(entry); });
    connect(&intake, &CaptureIntake::accepted, this, &CaptureLedger::accepted);
    connect(&intake, &CaptureIntake::thumbnailStored, this, &CaptureLedger::thumbnailStored);
    connect(&intake, &CaptureIntake::fullFileSaved, this,
            [this](const QString& entry, bool ok, const QString&) { fullFileSaved(entry, ok); });
    connect(&intake, &CaptureIntake::fullFileFailed, this, &CaptureLedger::fullFileFailed);
    connect(&intake, &CaptureIntake::finished, this, [this](const QStringList& taken) {
        for (const QString& entry : taken)
            m_inFlight.remove(entry);
    });
}

bool CaptureLedger::isTaken(const QString& entry) const {
    if (m_inFlight.contains(entry))
        return true;
    if (m_camera.isEmpty())
        return false;
    const auto progress = m_catalogue.captureProgress(m_camera, entry);
    return progress &&
           (progress->stage != CaptureProgress::Stage::Seen || !ZUNODefaults::autoThumbnails());
}

void CaptureLedger::accepted(const QStringList& entries) {
    for (const QString& entry : entries)
        m_inFlight.insert(entry);
    if (m_camera.isEmpty())
        return;
    const bool download = ZUNODefaults::autoDownload();
    for (const QString& entry : entries) {
        CaptureProgress progress = m_catalogue.captureProgress(m_camera, entry)
                                       .value_or(CaptureProgress{m_camera, entry, {}, false, {}});
        progress.downloadWanted = progress.downloadWanted || download;
        if (auto error = m_catalogue.setCaptureProgress(progress))
            qWarning().noquote() << "Capture not recorded:" << entry << error->description;
    }
    // The event path sees new files too: the next catch-up starts after them.
    const auto seen = m_catalogue.lastSeenEntry(m_camera);
    const QString newest = CardOrder::newest(entries);
    if (seen.ok() && (!seen.value->has_value() || CardOrder::isNewer(newest, **seen.value)))
        m_catalogue.setLastSeenEntry(m_camera, newest);
    emit progressChanged();
}

void CaptureLedger::thumbnailStored(const QString& entry) {
    if (m_camera.isEmpty())
        return;
    auto progress = m_catalogue.captureProgress(m_camera, entry);
    if (!progress || progress->stage != CaptureProgress::Stage::Seen)
        return;
    progress->stage = CaptureProgress::Stage::Thumbnail;
    m_catalogue.setCaptureProgress(*progress);
    emit progressChanged();
}

void CaptureLedger::fullFileSaved(const QString& entry, bool ok) {
    if (m_camera.isEmpty() || !ok)
        return;
    auto progress = m_catalogue.captureProgress(m_camera, entry);
    if (!progress)
        return;
    progress->stage = CaptureProgress::Stage::Downloaded;
    progress->failure.clear();
    m_catalogue.setCaptureProgress(*progress);
    emit progressChanged();
}

void CaptureLedger::fullFileFailed(const QString& entry, const QString& reason) {
    if (m_camera.isEmpty())
        return;
    auto progress = m_catalogue.captureProgress(m_camera, entry);
    if (!progress)
        return;
    progress->downloadWanted = true;
    progress->failure = reason.isEmpty() ? QStringLiteral("Download failed") : reason;
    m_catalogue.setCaptureProgress(*progress);
    emit progressChanged();
}
