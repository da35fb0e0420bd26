#pragma once

#include "base/RunToken.h"
#include "base/ThreadHop.h"
#include "link/commands/GetCameraPhotoSocketClient.h"
#include "storage/StorageError.h"
#include "storage/ZUNOFileManager.h"

#include <QString>
#include <functional>

// One new capture's thumbnail taken in: code 1012, asked for by the card path
// (the key left off), written into the capture cache on the storage worker
// and recorded as a capture under the whole entry. The intake's step for each
// file, and the CLI's when it takes files in on its own terms.
class CaptureThumbnail {
public:
    explicit CaptureThumbnail(
        ZUNOFileManager& files = ZUNOFileManager::sharedInstance(),
        GetCameraPhotoSocketClient& link = GetCameraPhotoSocketClient::sharedClient());

    // The path written, or why nothing was: TransferFailed with the link's
    // error, or without one when the box sent no data (nothing is written or
    // recorded then), or the write's own error.
    using Stored = std::function<void(StorageResult<QString> path)>;
    // `stored` runs through `back` (taken on the caller's thread), only while
    // `ticket` is current: an overtaken run writes nothing either.
    void fetch(const QString& entry, const ThreadHop& back, const RunToken::Ticket& ticket,
               Stored stored) const;
    // The same for a caller without runs to overtake.
    void fetch(const QString& entry, const ThreadHop& back, Stored stored) const;

private:
    ZUNOFileManager& m_files;
    GetCameraPhotoSocketClient& m_link;
};
