/*
 * Keeps one progress record per card entry and answers the intake's questions from those records.
 * The intake's signals lead to the private handlers, which write through update(); record() and
 * alreadySaved() read the result back. Where a record lives depends on m_camera: in m_early while
 * the name is empty, in the catalogue under camera and entry once there is one. setCamera() moves
 * the early records over. m_inFlight covers the time between an entry being accepted and the
 * intake finishing with it, when its record alone would look incomplete.
 */
#include "capture/CaptureLedger.h"

#include "base/ZUNODefaults.h"
#include "storage/CardEntry.h"
#include "storage/ZUNODataManager.h"

#include <QFileInfo>
#include <QtDebug>
#include <utility>

CaptureLedger::CaptureLedger(CaptureIntake& intake, ZUNODataManager& catalogue, QObject* parent)
    : QObject(parent)
    , m_catalogue(catalogue) {
    // These two are plain callbacks holding this. Unlike the connections below, they do not end
    // with the ledger, so the intake must not ask after the ledger is gone.
    intake.setRecords([this](const QString& entry) { return record(entry); });
    intake.setAlreadySaved([this](const QString& entry) { return alreadySaved(entry); });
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
    // Must come before the record is read: accepted() creates the record while the thumbnail is
    // still on its way, so an entry being fetched would otherwise be answered as Unfinished.
    if (m_inFlight.contains(entry))
        return Record::Taken;
    // value() returns a default record for an unknown entry, so this optional is never empty
    // without a camera. The contains() test below is what tells an unknown entry apart in that
    // case.
    const auto progress = m_camera.isEmpty() ? std::optional(m_early.value(entry))
                                             : m_catalogue.captureProgress(m_camera, entry);
    if (m_camera.isEmpty() && !m_early.contains(entry))
        return Record::New;
    if (!progress)
        return Record::New;
    // The setting is read at each call. An entry recorded while thumbnails were off is Taken now,
    // but becomes Unfinished once they are switched on, as its thumbnail flag is still false.
    if (!ZUNODefaults::autoThumbnails())
        return Record::Taken;
    if (!progress->thumbnail)
        return Record::Unfinished;
    // Its thumbnail came, but the strip was emptied since (a new start):
    // reported again, it is taken as the event list's rules say.
    if (!m_catalogue.captureWithCaptureID(CardEntry::fromBox(entry)))
        return Record::New;
    return Record::Taken;
}

bool CaptureLedger::alreadySaved(const QString& entry) const {
    // m_early is not consulted: before a camera is named the answer is no, even for a file saved
    // in this run.
    if (m_camera.isEmpty())
        return false;
    const auto progress = m_catalogue.captureProgress(m_camera, entry);
    if (!progress || !progress->downloaded)
        return false;
    // Moved or deleted since, it is downloaded again.
    const auto photo = m_catalogue.photoWithPhotoID(CardEntry::fromBox(entry));
    // A record alone is not enough: the catalogue must know the photo, hold a path for it, and
    // find a file there. A folder at that path does not count.
    return photo && !photo->saveDownloadPath.isEmpty() &&
           QFileInfo(photo->saveDownloadPath).isFile();
}

void CaptureLedger::setCamera(const QString& camera) {
    // Set before the merge below, because update() picks its store by m_camera. With the name
    // still empty, the loop would put the records back into m_early.
    m_camera = camera;
    if (camera.isEmpty())
        return;
    // What came in before the camera was named is its too.
    const QHash<QString, CaptureProgress> early = std::exchange(m_early, {});
    for (const CaptureProgress& seen : early) {
        // Flags are only ever raised by the merge. A catalogue record with a thumbnail and an
        // early one with a download give a record with both.
        update(seen.entry, true, [&](CaptureProgress& progress) {
            progress.thumbnail = progress.thumbnail || seen.thumbnail;
            progress.downloaded = progress.downloaded || seen.downloaded;
            progress.downloadWanted = progress.downloadWanted || seen.downloadWanted;
            // Tests the merged downloaded flag, so it has to follow the line that sets it. A
            // failure noted early is dropped when either record says the file was downloaded.
            if (!seen.failure.isEmpty() && !progress.downloaded)
                progress.failure = seen.failure;
        });
    }
}

// Calls change at most once and before returning, which is why callers may capture locals by
// reference. In memory it edits the record in place; for the catalogue it edits a copy that is
// then written.
void CaptureLedger::update(const QString& entry, bool create,
                           const std::function<void(CaptureProgress&)>& change) {
    if (m_camera.isEmpty()) {
        auto found = m_early.find(entry);
        if (found == m_early.end()) {
            if (!create)
                return;
            // The camera field stays empty here. It does not reach the catalogue: setCamera()
            // copies only the flags and the failure into a record made with the real name.
            found = m_early.insert(entry, CaptureProgress{{}, entry, false, false, false, {}});
        }
        change(*found);
        return;
    }
    std::optional<CaptureProgress> progress = m_catalogue.captureProgress(m_camera, entry);
    if (!progress && !create)
        return;
    CaptureProgress changed =
        progress.value_or(CaptureProgress{m_camera, entry, false, false, false, {}});
    change(changed);
    // Only an existing record can skip the write. A new one is stored even if change left it at
    // its defaults, as happens in accepted() with automatic downloads off; record() needs it to
    // know the entry.
    if (progress && changed == *progress)
        return;
    // A failed write is only logged. The catalogue is not retried, and the callers still emit
    // progressChanged().
    if (auto error = m_catalogue.setCaptureProgress(changed))
        qWarning().noquote() << "Capture not recorded:" << entry << error->description;
}

void CaptureLedger::accepted(const QStringList& entries) {
    const bool download = ZUNODefaults::autoDownload();
    for (const QString& entry : entries) {
        m_inFlight.insert(entry);
        // The wish for a download is never withdrawn here: an entry recorded as wanted stays so
        // when it is accepted again with automatic downloads off.
        update(entry, true, [download](CaptureProgress& progress) {
            progress.downloadWanted = progress.downloadWanted || download;
        });
    }
    // The last seen file is the catch-up's alone, which lists the whole card:
    // the event list after a box restart starts past files it never reported,
    // and moving the mark to its newest would leave those behind. What came
    // this way has its record, which the catch-up finds.
    emit progressChanged();
}

void CaptureLedger::thumbnailStored(const QString& entry) {
    // With create false, an entry that has no record is left without one; here only accepted() and
    // the merge in setCamera() make new ones.
    update(entry, false, [](CaptureProgress& progress) { progress.thumbnail = true; });
    emit progressChanged();
}

void CaptureLedger::fullFileSaved(const QString& entry, bool ok) {
    if (!ok)
        return;
    // Clears the reason of an earlier failed attempt, so that no failure stands beside a file that
    // was saved.
    update(entry, false, [](CaptureProgress& progress) {
        progress.downloaded = true;
        progress.failure.clear();
    });
    emit progressChanged();
}

void CaptureLedger::fullFileFailed(const QString& entry, const QString& reason) {
    // A download that failed counts as wanted from now on, also when automatic downloads are off.
    // An empty reason gets a text, because an empty failure reads as no failure in setCamera() and
    // in the download queue.
    update(entry, false, [&reason](CaptureProgress& progress) {
        progress.downloadWanted = true;
        progress.failure = reason.isEmpty() ? QStringLiteral("Download failed") : reason;
    });
    emit progressChanged();
}
