/*
 * Fetches the selected files one by one, into the download folder or the photo cache. The base
 * class drives the run and calls transfer() for each entry; transfer() gives every file a control
 * of its own, through which cancelNow() cuts it off.
 */
#include "library/AlbumDownloadChain.h"

#include "storage/TransferControl.h"
#include "storage/ZUNOFileManager.h"

void AlbumDownloadChain::start(const QStringList& entries, Destination destination) {
    m_destination = destination;
    m_cancelled = false;
    m_control.reset();
    AlbumTransferChain::start(entries);
}

void AlbumDownloadChain::cancelNow() {
    if (!isRunning())
        return;
    stopAfterCurrent();
    // While a file is being announced, m_control is still the previous file's or null; this flag
    // carries the cancel over to the new control.
    m_cancelled = true;
    if (m_control)
        m_control->cancel();
}

void AlbumDownloadChain::transfer(const QString& entry, Done done) {
    const Post post = poster(currentTicket());
    m_control = std::make_shared<TransferControl>([this, post](qint64 received, qint64 total) {
        post([this, received, total] { emit bytesProgressed(received, total); });
    });
    // Cancelled as this file was announced: it ends without being sent.
    if (m_cancelled)
        m_control->cancel();
    const auto finish = [done](const StorageResult<QString>& result) {
        done(QString(), result.error);
    };
    if (m_destination == Destination::PhotoCache)
        files().cachePhotoWithRemotePath(entry, finish, m_control);
    else
        files().saveMediaToMacWithRemotePath(entry, finish, m_control);
}
