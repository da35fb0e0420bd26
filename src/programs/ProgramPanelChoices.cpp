/*
 * Moves the program panels' choices between plain structs and the preferences. Bracketing and
 * time-lapse are each kept as one map under the field names below, while focus stacking and bulb
 * use two separate preferences each. Loading turns unusable numbers into defaults, and each save
 * tells whether its writes succeeded.
 */
#include "programs/ProgramPanelChoices.h"

#include "base/PreferenceValue.h"
#include "base/ZUNODefaults.h"
#include "programs/TimeLapseRules.h"
#include "programs/TimedBulbProgram.h"

#include <QVariantMap>

namespace {

// The names of the stored records' fields.
const QString kProperty = QStringLiteral("property");
const QString kStep = QStringLiteral("step");
const QString kShots = QStringLiteral("shots");
const QString kFrames = QStringLiteral("frames");
const QString kDelay = QStringLiteral("delay");
const QString kInterval = QStringLiteral("interval");

// Compares in 64 bits before narrowing, so a huge stored number cannot wrap into the range. A
// value outside becomes 0 and is not clamped: with a maximum of 59, 75 gives 0.
int inRange(qint64 value, int maximum) {
    return value >= 0 && value <= maximum ? int(value) : 0;
}

// A text menu's choice: nothing stored stays nothing.
QVariant text(const QString& value) {
    // Only a null string becomes an invalid QVariant; an empty but non-null one is passed on as
    // text.
    return value.isNull() ? QVariant() : QVariant(value);
}

} // namespace

BracketingChoices BracketingChoices::load() {
    const QVariantMap stored = ZUNODefaults::bracketingChoices();
    return {PreferenceValue::toText(stored.value(kProperty)),
            PreferenceValue::toText(stored.value(kStep)),
            PreferenceValue::toText(stored.value(kShots))};
}

bool BracketingChoices::save() const {
    return ZUNODefaults::setBracketingChoices(
        QVariantMap{{kProperty, property}, {kStep, step}, {kShots, shots}});
}

std::optional<TimeLapseChoices> TimeLapseChoices::load() {
    const QVariantMap stored = ZUNODefaults::timeLapseChoices();
    // A map with some entries missing still counts as stored; only an empty one means no choices.
    if (stored.isEmpty())
        return std::nullopt;
    TimeLapseChoices choices;
    // A frame count outside 1 to kMaxFrames leaves only that field unset; delay and interval are
    // still loaded. The 0 that save writes for an unset count falls below the range, so it reads
    // back as unset.
    const qint64 frames = PreferenceValue::toNumber(stored.value(kFrames));
    if (frames >= 1 && frames <= TimeLapseRules::kMaxFrames)
        choices.frames = frames;
    choices.delaySeconds = PreferenceValue::toNumber(stored.value(kDelay));
    choices.intervalSeconds = PreferenceValue::toNumber(stored.value(kInterval));
    return choices;
}

bool TimeLapseChoices::save() const {
    return ZUNODefaults::setTimeLapseChoices(QVariantMap{
        {kFrames, frames.value_or(0)}, {kDelay, delaySeconds}, {kInterval, intervalSeconds}});
}

FocusStackingChoices FocusStackingChoices::load() {
    return {ZUNODefaults::focusStackNumber(), ZUNODefaults::focusStackStep()};
}

bool FocusStackingChoices::save() const {
    // The first result is kept in a variable and tested last, so the step is written even when
    // storing the number failed.
    const bool numberSaved = ZUNODefaults::setFocusStackNumber(text(number));
    return ZUNODefaults::setFocusStackStep(text(step)) && numberSaved;
}

BulbChoices BulbChoices::load() {
    return {inRange(ZUNODefaults::bulbMinutes(), TimedBulbProgram::kMaxMinutes),
            inRange(ZUNODefaults::bulbSeconds(), TimedBulbProgram::kMaxSeconds)};
}

bool BulbChoices::save() const {
    // As with focus stacking, both writes are attempted and the result is true only when both
    // succeed.
    const bool minutesSaved = ZUNODefaults::setBulbMinutes(minutes);
    return ZUNODefaults::setBulbSeconds(seconds) && minutesSaved;
}
