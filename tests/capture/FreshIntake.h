#pragma once

#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "storage/ZUNOFileManager.h"

#include <QDir>

#include <optional>

// The intake's starting point for each case: thumbnails on, RAW thumbnails
// skipped, downloads as asked, and nothing left from earlier cases in the
// capture records, the caches or the download folder (back at its default).
inline void freshIntake(bool autoDownload) {
    ZUNODefaults::setAutoThumbnails(true);
    ZUNODefaults::setAutoDownload(autoDownload);
    ZUNODefaults::setIgnoreRawThumbnails(true);
    ZUNOFileManager& files = ZUNOFileManager::sharedInstance();
    files.cleanCaptureCache();
    files.cleanCache();
    QDir(files.dirImageDownload()).removeRecursively();
    files.setDirImageDownload(std::nullopt);
    RunFlags::sharedInstance().setIsPushDownloadImageList(false);
}
