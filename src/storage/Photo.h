#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// A full-size picture brought over from the camera album.
struct Photo {
    qint64 rowId = 0;         // the record's identity in the catalogue; 0 before it is stored
    QString photoID;          // the file entry (the record's key)
    QString photoName;        // display name, the card file name
    QString remotePath;       // the file entry
    QString saveThumbPath;    // its thumbnail in the thumbnail cache
    QString saveOriginalPath; // its full-size copy
    QString saveCapturePath;  // kept for the record layout; never set
    QString saveDownloadPath; // the last copy saved into the download folder, as named there
    std::optional<qint64> sort;

    bool operator==(const Photo&) const = default;
};
