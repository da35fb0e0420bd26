/*
 * Holds the fixed tables that give a shooting program its button picture and its place and caption
 * key in the picker.
 */
#include "core/FeatureModes.h"

#include <QMap>

std::optional<QString> FeatureModes::imageFor(long mode) {
    static const QMap<long, QString> images{
        {kSingle, QStringLiteral("ico_default")},
        {kContinuous, QStringLiteral("ico_continuous_active")},
        {kBulb, QStringLiteral("ico_bulb_active")},
        {kFocusStacking, QStringLiteral("ico_focus_active")},
        {kTimeLapse, QStringLiteral("ico_timelapes_active")},
        {kMovie, QStringLiteral("ico_movie_active")},
        {kBracketing, QStringLiteral("ico_bracketing_active")},
    };
    const auto it = images.constFind(mode);
    // An unknown number gives nullopt, so the caller must choose what to show.
    if (it == images.constEnd())
        return std::nullopt;
    return *it;
}

// kContinuous has a picture above but no picker button. The list is built once, so the reference
// stays valid between calls.
const QList<FeatureModes::PickerEntry>& FeatureModes::pickerEntries() {
    static const QList<PickerEntry> entries{
        {kSingle, "Default"},       {kBracketing, "Bracketing"},
        {kBulb, "Bulb Title"},      {kFocusStacking, "Focus Stacking"},
        {kTimeLapse, "Time Lapse"}, {kMovie, "Movie"},
    };
    return entries;
}
