#pragma once

#include "storage/CardEntry.h"
#include "storage/StorageError.h"

#include <QString>
#include <functional>

// Where a full-size download lands and what becomes of it once whole.
// Without one, ZUNOFileManager saves into the download folder under the
// camera's name; a tethered session gives its own folder and then names the
// file, writes its sidecar and runs its command.
class DownloadPlacement {
public:
    virtual ~DownloadPlacement() = default;

    // The folder the file is first written into, under the camera's name.
    virtual QString folder() = 0;
    // Called on the catalogue's thread once the file is whole at `path`;
    // `done` with the path it has at the end (another, after a rename), on
    // the same thread. A failure there leaves the picture where it is.
    using Settled = std::function<void(StorageResult<QString> path)>;
    virtual void settle(const CardEntry& entry, const QString& path, Settled done) = 0;
};
