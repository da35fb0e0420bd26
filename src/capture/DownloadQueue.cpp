/*
 * Downloads a camera's pending files one at a time, with the catalogue as the list of work and the
 * place for each outcome. resume() takes the list, and next() saves its first entry and calls
 * itself from the reply, passing on the remaining entries and the counts. The run's ticket ties
 * the replies to that run, and refresh() publishes how many files wait and the latest failure.
 */
#include "capture/DownloadQueue.h"

#include "base/ThreadHop.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"

DownloadQueue::DownloadQueue(ZUNOFileManager& files, ZUNODataManager& catalogue, QObject* parent)
    : QObject(parent)
    , m_files(files)
    , m_catalogue(catalogue) {}

void DownloadQueue::setCamera(const QString& camera) {
    if (camera == m_camera)
        return;
    // Another camera's files cannot come from this one.
    m_runs.cancel();
    // A cancelled run gets no further replies, so next() cannot clear this mark. Left set, it
    // would make resume() refuse to start for the new camera.
    m_running = false;
    m_camera = camera;
    refresh();
}

void DownloadQueue::refresh() {
    const QList<CaptureProgress> pending =
        m_camera.isEmpty() ? QList<CaptureProgress>() : m_catalogue.pendingDownloads(m_camera);
    QString failure;
    for (const CaptureProgress& progress : pending)
        if (!progress.failure.isEmpty())
            failure = progress.failure; // the last changed is last
    // Emits only on a real change, so refresh() can be called after each step.
    if (pending.size() == m_waiting && failure == m_lastFailure)
        return;
    m_waiting = int(pending.size());
    m_lastFailure = failure;
    emit changed(m_waiting, m_lastFailure);
}

void DownloadQueue::resume(bool keepGoing) {
    if (m_running || m_camera.isEmpty())
        return;
    // A fixed list for this run: what becomes pending later waits for the next resume(), and a
    // file that fails is not picked up again in the same run.
    QStringList entries;
    for (const CaptureProgress& progress : m_catalogue.pendingDownloads(m_camera))
        entries << progress.entry;
    refresh();
    // Set before next(), which clears it at once when the list is empty.
    m_running = true;
    next(m_runs.begin(), keepGoing, entries, 0, 0);
}

void DownloadQueue::next(RunToken::Ticket ticket, bool keepGoing, QStringList entries, int saved,
                         int failed) {
    // With a, b, c waiting and b failing, the run ends with 1 saved and 1 failed, and c keeps
    // waiting. With keepGoing, c is tried too.
    if (entries.isEmpty() || (failed > 0 && !keepGoing)) {
        // Cleared before the signals go out, so a slot on finished() can call resume() again.
        m_running = false;
        refresh();
        emit finished(saved, failed);
        return;
    }
    const QString entry = entries.takeFirst();
    const QString camera = m_camera;
    m_files.saveMediaToMacWithRemotePath(
        entry, ThreadHop::toGuiThread(this).relay(ticket, [this, ticket, keepGoing, entries, saved,
                                                           failed, entry, camera](
                                                              const StorageResult<QString>& path) {
            // Read again after the transfer, because the whole record is written back and others
            // may have changed it meanwhile.
            CaptureProgress progress =
                m_catalogue.captureProgress(camera, entry)
                    .value_or(CaptureProgress{camera, entry, false, false, true, {}});
            const bool ok = path.ok();
            const QString reason =
                ok ? QString()
                   : (path.error ? path.error->description : QStringLiteral("Download failed"));
            if (ok) {
                progress.downloaded = true;
                progress.failure.clear();
            } else {
                progress.failure = reason;
            }
            m_catalogue.setCaptureProgress(progress);
            refresh();
            emit downloaded(entry, ok, ok ? *path.value : reason);
            next(ticket, keepGoing, entries, saved + (ok ? 1 : 0), failed + (ok ? 0 : 1));
        }));
}
