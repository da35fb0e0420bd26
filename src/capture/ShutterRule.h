#pragma once

// Which branch a shutter press takes, from the feature mode and the camera
// flags at the moment of the press. The release acts on the same branch, so
// a poll that changes a flag between press and release cannot leave an
// exposure open.
namespace ShutterRule {

enum class Branch {
    None,         // a feature mode without a shutter action
    Movie,        // release starts or stops recording
    BulbProgram,  // release starts the bulb panel
    ProgramPanel, // release starts focus stacking or time-lapse
    Bracketing,   // release starts the bracketing panel
    Bulb,         // press opens, release closes (1 s minimum)
    TimeStart,    // press starts a "time" exposure
    TimeEnd,      // press ends the running "time" exposure
    Continuous,   // press starts the burst, release stops it
    Single,       // release takes one picture
};

struct Flags {
    bool isBulb = false;
    bool isTime = false;
    bool timing = false;
    bool isContinuous = false;
    bool isMovie = false;
};

enum class Source { Button, Space };

Branch branchFor(long featureMode, const Flags& flags);

// What the press does besides its branch's command.
struct PressPlan {
    bool ignoreWhileBusy = false; // dropped while the bulb panel is busy
    bool markBusy = false;        // marks the bulb panel busy
    bool dezoom = false;
};
PressPlan pressPlan(Branch branch, Source source);

// What the release does besides its branch's command.
struct ReleasePlan {
    bool dezoom = false;
    bool clearBusy = false; // clears the bulb panel's busy mark
};
ReleasePlan releasePlan(Branch branch, Source source, bool canon);

// The button picture while the shutter is held, and after; empty: unchanged.
const char* pressedImage(Branch branch);
const char* releasedImage(Branch branch);

} // namespace ShutterRule
