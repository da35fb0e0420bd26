/*
 * Turns the stored step size, the direction and the brand into a drive value, a zoom target or a
 * picture name. stepSize() maps what was stored to 0..2, and the button number is built on it.
 */
#include "capture/ManualFocusRule.h"

#include <algorithm>
#include <array>

namespace {
// Entries 0..2 are nearer and 4..6 farther; the 0 at index 3 only fills the gap and is not
// reached.
constexpr std::array<long, 7> kNikonManualFocusDriver = {-128, -512, -1024, 0, 128, 512, 1024};
}

int ManualFocusRule::stepSize(std::optional<long> stored) {
    // Clamped while still a long, so a huge value becomes 2 instead of being cut off by the cast.
    return static_cast<int>(std::clamp(stored.value_or(0), 0L, 2L));
}

long ManualFocusRule::driveIndex(bool nearer, int stepSize, bool nikon) {
    // Step 1 farther gives index 5, sent as it is or as 512 for Nikon; step 1 nearer gives 1 or
    // -512.
    const int index = std::clamp(stepSize, 0, 2) + (nearer ? 0 : 4);
    return nikon ? kNikonManualFocusDriver[static_cast<size_t>(index)] : index;
}

std::optional<long> ManualFocusRule::lensZoomTarget(bool nearer, const QString& current,
                                                    const QString& bottom, const QString& top,
                                                    int amount) {
    bool okCurrent = false, okBottom = false, okTop = false;
    const long now = current.trimmed().toLong(&okCurrent);
    const long low = bottom.trimmed().toLong(&okBottom);
    const long high = top.trimmed().toLong(&okTop);
    // All three texts must be numbers, even though each direction uses just one limit.
    if (!okCurrent || !okBottom || !okTop)
        return std::nullopt;
    // From 10 with amount 3 and a bottom of 8, nearer gives 8, not 7.
    return nearer ? std::max(low, now - amount) : std::min(high, now + amount);
}

QString ManualFocusRule::buttonImage(bool nearer, int state, std::optional<long> stored) {
    const char* look = state == 1 ? "normal" : state == 0 ? "disable" : "pressed";
    const int number = stored ? stepSize(stored) + 1 : 1;
    return QStringLiteral("ico_manualfocus_%1%2_%3")
        .arg(QLatin1String(nearer ? "near" : "far"))
        .arg(number)
        .arg(QLatin1String(look));
}
