#pragma once

#include <QString>

// How far one picture of one camera has come onto this computer, so that a
// drop, a full disk or a quit forgets nothing and takes nothing twice. A
// record exists once the picture is seen (taken in); its thumbnail and its
// download are each done or not, apart: a download may complete although the
// thumbnail never came.
struct CaptureProgress {
    QString camera;              // CameraIdentification's key of the camera
    QString entry;               // the file entry, as the box lists it
    bool thumbnail = false;      // its thumbnail is in the strip
    bool downloaded = false;     // its full-size file is in the download folder
    bool downloadWanted = false; // automatic download was on when it was seen
    QString failure;             // why the last download of it failed; empty when none

    bool downloadPending() const { return downloadWanted && !downloaded; }
    bool operator==(const CaptureProgress&) const = default;
};
