/*
 * Passes the outcome of each save to `done`, with an empty name even on failure.
 */
#include "library/AlbumDownloadChain.h"

#include "storage/ZUNOFileManager.h"

void AlbumDownloadChain::transfer(const QString& entry, Done done) {
    files().saveMediaToMacWithRemotePath(
        entry, [done](const OptionalStorageError& error) { done(QString(), error); });
}
