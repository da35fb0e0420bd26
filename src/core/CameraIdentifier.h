#pragma once

#include "CameraModel.h"
#include "ZunoError.h"

#include <functional>
#include <optional>

// Identifies the camera behind the box: detection, the summary when the
// detection model names no maker, the camera identity and capability bits in
// the preferences, and the brand command table. The first steps of the
// connection chain, shared by the chain, the connection screen and the CLI.
class CameraIdentifier {
public:
    enum ConnStatus : long { NoBox = 0, BoxWithoutCamera = 1, CameraReady = 2 };

    struct Result {
        long status = NoBox;
        OptionalError error;               // the detection error, if any
        std::optional<CameraModel> record; // the detection record on success
        QString cameraName;
        QString cameraModel;
        bool modeSettable = false;
        // A newer identification started before the summary answered; this
        // one stored no identity and loaded no table.
        bool overtaken = false;
    };
    using Done = std::function<void(const Result&)>;

    // Asked before a late step stores anything; false when the caller has
    // started a newer identification meanwhile.
    using StillWanted = std::function<bool()>;

    // Runs the steps; `done` is called once, on the link thread (or at once on
    // this thread when no box address is stored).
    static void identify(int detectFlag, Done done, StillWanted stillWanted = {});

private:
    static void identifyFromSummary(Result result, Done done, StillWanted stillWanted);
    static void finishIdentified(Result result, const Done& done);
};
