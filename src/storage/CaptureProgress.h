#pragma once

#include <QString>

// How far one picture of one camera has come onto this computer, so that a
// drop, a full disk or a quit forgets nothing and takes nothing twice.
struct CaptureProgress {
    enum class Stage {
        Seen = 0,       // on the card and taken in; nothing fetched yet
        Thumbnail = 1,  // its thumbnail is in the strip
        Downloaded = 2, // its full-size file is in the download folder
    };

    QString camera; // CameraIdentification's key of the camera
    QString entry;  // the file entry, as the box lists it
    Stage stage = Stage::Seen;
    bool downloadWanted = false; // automatic download was on when it was seen
    QString failure;             // why the last download of it failed; empty when none

    bool downloadPending() const { return downloadWanted && stage != Stage::Downloaded; }
    bool operator==(const CaptureProgress&) const = default;
};
