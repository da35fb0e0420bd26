/*
 * Compares the card with the catalogue, then downloads what is pending, and reports both steps in
 * one Result. run() starts the catch-up, whose callback either ends the run with an error or
 * starts the queue; the queue's finished signal then ends it. m_result collects the values across
 * these steps.
 */
#include "capture/CardSync.h"

#include "storage/ZUNODataManager.h"

CardSync::CardSync(ZUNOFileManager& files, ZUNODataManager& catalogue, QObject* parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_catchUp(catalogue)
    , m_queue(files, catalogue) {
    // Each found file becomes a download that waits, so that one that fails
    // now (or is never reached) is taken again by the next run.
    m_catchUp.setKeep([this](const QString& camera, const QStringList& found) {
        // The first write that fails ends the loop and is returned; entries recorded before it
        // stay recorded.
        for (const QString& entry : found)
            if (auto error =
                    m_catalogue.setCaptureProgress({camera, entry, false, false, true, {}}))
                return error;
        return OptionalStorageError();
    });
    connect(&m_queue, &DownloadQueue::downloaded, this, &CardSync::downloaded);
    connect(&m_queue, &DownloadQueue::finished, this, [this](int saved, int failed) {
        m_result.saved = saved;
        m_result.failed = failed;
        emit finished(m_result);
    });
}

void CardSync::run(bool everything) {
    m_result = Result{};
    m_catchUp.run(false, everything, [this](const CaptureCatchUp::Result& found) {
        m_result.startingPoint = found.startingPoint;
        if (!found.error.isEmpty()) {
            m_result.error = found.error;
            emit finished(m_result);
            return;
        }
        if (found.startingPoint) {
            // If this read fails, start stays empty and the run goes on.
            const auto seen = m_catalogue.lastSeenEntry(found.camera);
            if (seen.ok())
                m_result.start = seen.value->value_or(QString());
        }
        // The camera must be set first, since resume() does nothing without one and finished()
        // would not follow. Passing true lets the run continue past a failed picture.
        m_queue.setCamera(found.camera);
        m_queue.resume(true);
    });
}
