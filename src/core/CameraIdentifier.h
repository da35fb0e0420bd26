#pragma once

#include "link/ZunoError.h"
#include "link/records/CameraModel.h"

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

    // What a failed detection forgets. The connection chain forgets the
    // camera whenever there is none, and the box's network and firmware when
    // no box answers; the connection screen forgets only the camera, and only
    // when no box answers.
    enum class Forgetting { ChainRules, ScreenRules };

    // Runs the steps; `done` is called once, on the link thread (or at once on
    // this thread when no box address is stored).
    static void identify(int detectFlag, Done done, StillWanted stillWanted = {},
                         Forgetting forgetting = Forgetting::ChainRules);

private:
    static void forgetAfterFailedDetection(const ZunoError& error, Forgetting forgetting);
    static void identifyFromSummary(Result result, Done done, StillWanted stillWanted);
    static void finishIdentified(Result result, const Done& done);
};
