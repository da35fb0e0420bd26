#pragma once

#include <QString>
#include <QtGlobal>

// A picture taken while the application ran, with its cached thumbnail.
struct Capture {
    qint64 rowId = 0;    // the record's identity in the catalogue; 0 before it is stored
    QString captureID;   // the file entry (the record's key)
    QString captureName; // display name, the card file name
    QString localPath;   // the cached copy on this computer
    QString remotePath;  // the file entry

    bool operator==(const Capture&) const = default;
};
