/*
 * Holds the shutter's decisions as plain functions without state, so the same arguments give the
 * same answer. ShutterControl asks for the branch and the press plan at the press, then passes the
 * held branch back for the release plan and pictures.
 */
#include "capture/ShutterRule.h"

#include "core/FeatureModes.h"

namespace ShutterRule {

Branch branchFor(long featureMode, const Flags& flags) {
    // Movie is tested first, so the movie flag overrides the feature mode, even time-lapse or
    // bracketing.
    if (featureMode == FeatureModes::kMovie || flags.isMovie)
        return Branch::Movie;
    switch (featureMode) {
    case FeatureModes::kBulb:
        return Branch::BulbProgram;
    case FeatureModes::kFocusStacking:
    case FeatureModes::kTimeLapse:
        return Branch::ProgramPanel;
    case FeatureModes::kBracketing:
        return Branch::Bracketing;
    case FeatureModes::kSingle:
        break;
    default:
        return Branch::None;
    }
    if (flags.isBulb)
        return Branch::Bulb;
    // Tested before isTime: with both flags set the press must close the running exposure, not
    // open another.
    if (flags.timing)
        return Branch::TimeEnd;
    if (flags.isTime)
        return Branch::TimeStart;
    if (flags.isContinuous)
        return Branch::Continuous;
    return Branch::Single;
}

PressPlan pressPlan(Branch branch, Source source) {
    const bool button = source == Source::Button;
    PressPlan plan;
    switch (branch) {
    case Branch::Bulb:
        plan.ignoreWhileBusy = button;
        plan.markBusy = true;
        plan.dezoom = true;
        break;
    case Branch::Continuous:
        plan.markBusy = button;
        plan.dezoom = button;
        break;
    default:
        break;
    }
    return plan;
}

ReleasePlan releasePlan(Branch branch, Source source, bool canon) {
    const bool button = source == Source::Button;
    ReleasePlan plan;
    switch (branch) {
    case Branch::Movie:
    case Branch::BulbProgram:
    case Branch::ProgramPanel:
        plan.dezoom = button;
        break;
    case Branch::Bracketing:
        plan.dezoom = true;
        break;
    case Branch::Bulb:
        plan.clearBusy = true;
        break;
    case Branch::Continuous:
        // A Canon burst started by the button stays busy until this release. For other makes the
        // start's reply has the mark cleared, so this stays false.
        plan.clearBusy = canon && button;
        break;
    default:
        break;
    }
    return plan;
}

const char* pressedImage(Branch branch) {
    return branch == Branch::Movie ? "" : "ico_btn_capture_pressed";
}

const char* releasedImage(Branch branch) {
    return branch == Branch::Movie ? "" : "icon_button_trigger";
}

} // namespace ShutterRule
