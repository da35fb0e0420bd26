#include "library/AlbumDownloadChain.h"

#include "storage/ZUNOFileManager.h"

void AlbumDownloadChain::transfer(const QString& entry, Done done) {
    files().saveMediaToMacWithRemotePath(
        entry, [done](const StorageResult<QString>& saved) { done(QString(), saved.error); });
}
