#pragma once

#include "link/records/ModelProperty.h"

#include <QMetaType>
#include <QString>

// The capture workspace's shooting flags as the mode poll derives them from
// the camera's answer.
struct ModeFlags {
    bool isTime = false;       // a "time" shutter speed, or a timed program runs
    bool isBulb = false;       // the camera is in bulb
    bool isContinuous = false; // a continuous or burst drive mode
    bool isMovie = false;      // a Canon camera in its movie program

    // What the poll asks of the workspace besides the flags: the shutter
    // button's new image (empty: leave it), and whether the burst label is to
    // be refreshed and shown (otherwise hidden).
    QString shutterButtonImage;
    bool showsBurstLabel = false;

    static constexpr const char* kRecordImage = "ico_btn_record_normal";
    static constexpr const char* kTriggerImage = "icon_button_trigger";

    // The flags after one successful poll. `previous` supplies what an
    // "unknown" answer leaves as it was. `timing`: a timed program runs;
    // `videoRecording`: a movie is being recorded. A poll only succeeds with
    // a brand table loaded, so a camera that is not a Nikon is a Canon.
    static ModeFlags derive(const ModelProperty& mode, const ModeFlags& previous, bool timing,
                            bool videoRecording, bool isNikon, const QString& cameraModel);

    bool operator==(const ModeFlags&) const = default;
};

Q_DECLARE_METATYPE(ModeFlags)
