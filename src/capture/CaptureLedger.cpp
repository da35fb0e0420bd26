#include "capture/CaptureLedger.h"

#include "base/ZUNODefaults.h"
#include "storage/ZUNODataManager.h"

#include <QtDebug>

CaptureLedger::CaptureLedger(CaptureIntake& intake, ZUNODataManager& catalogue, QObject* parent)
    : QObject(parent)
    , m_catalogue(catalogue) {
    intake.setRecords([this](const QString& entry) { return record(entry); });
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

CaptureIntake::Record CaptureLedger::record(const QString& entry) const {
    using Record = CaptureIntake::Record;
    if (m_inFlight.contains(entry))
        return Record::Taken;
    if (m_camera.isEmpty())
        return Record::New;
    const auto progress = m_catalogue.captureProgress(m_camera, entry);
    if (!progress)
        return Record::New;
    if (progress->thumbnail || !ZUNODefaults::autoThumbnails())
        return Record::Taken;
    return Record::Unfinished;
}

void CaptureLedger::accepted(const QStringList& entries) {
    for (const QString& entry : entries)
        m_inFlight.insert(entry);
    if (m_camera.isEmpty())
        return;
    const bool download = ZUNODefaults::autoDownload();
    for (const QString& entry : entries) {
        CaptureProgress progress =
            m_catalogue.captureProgress(m_camera, entry)
                .value_or(CaptureProgress{m_camera, entry, false, false, false, {}});
        progress.downloadWanted = progress.downloadWanted || download;
        if (auto error = m_catalogue.setCaptureProgress(progress))
            qWarning().noquote() << "Capture not recorded:" << entry << error->description;
    }
    // The last seen file is the catch-up's alone, which lists the whole card:
    // the event list after a box restart starts past files it never reported,
    // and moving the mark to its newest would leave those behind. What came
    // this way has its record, which the catch-up finds.
    emit progressChanged();
}

void CaptureLedger::thumbnailStored(const QString& entry) {
    if (m_camera.isEmpty())
        return;
    auto progress = m_catalogue.captureProgress(m_camera, entry);
    if (!progress || progress->thumbnail)
        return;
    progress->thumbnail = true;
    m_catalogue.setCaptureProgress(*progress);
    emit progressChanged();
}

void CaptureLedger::fullFileSaved(const QString& entry, bool ok) {
    if (m_camera.isEmpty() || !ok)
        return;
    auto progress = m_catalogue.captureProgress(m_camera, entry);
    if (!progress)
        return;
    progress->downloaded = true;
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
