/*
 * Asks the box for one thumbnail and hands the bytes to the capture cache; the link's reply and
 * the cache's result both come back through the same ThreadHop under the same ticket.
 */
#include "capture/CaptureThumbnail.h"

#include "storage/CardEntry.h"

CaptureThumbnail::CaptureThumbnail(ZUNOFileManager& files, GetCameraPhotoSocketClient& link)
    : m_files(files)
    , m_link(link) {}

void CaptureThumbnail::fetch(const QString& entry, const ThreadHop& back,
                             const RunToken::Ticket& ticket, Stored stored) const {
    // The reply captures this pointer and copies, not this, so the CaptureThumbnail may be gone
    // when it arrives. The file manager must still exist then.
    ZUNOFileManager* files = &m_files;
    m_link.getCameraPhotoRequestCMD(
        GetCameraPhotoSocketClient::kThumbnailCode, CardEntry::fromBox(entry).remotePath(),
        back.relay(ticket, [files, back, ticket, entry, stored](
                               const std::optional<QByteArray>& data, const OptionalError& error) {
            if (error || !data || data->isEmpty()) {
                stored(StorageResult<QString>::failure(StorageError::transferFailed(
                    error, QStringLiteral("the box sent no thumbnail for %1").arg(entry))));
                return;
            }
            files->storeCaptureCacheWithData(*data, entry, back.relay(ticket, stored));
        }));
}

void CaptureThumbnail::fetch(const QString& entry, const ThreadHop& back, Stored stored) const {
    // A run of its own that nothing overtakes.
    RunToken run;
    fetch(entry, back, run.begin(), std::move(stored));
}
