/*
 * Decides which shooting programs can be offered and, for one that cannot, which text key explains
 * it. Both answers come from the same inputs: two bit masks, the camera model's name and the
 * shooting mode. disabledReason() first asks enabledModes(), so the two cannot disagree about an
 * available program. The variants ending in Now only fill in the current values.
 */
#include "core/FeatureEnableRule.h"

#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "core/FeatureModes.h"

namespace {

bool bothHave(qint64 featureMask, qint64 functionStatus, int bit) {
    const qint64 b = qint64(1) << bit;
    return (featureMask & b) && (functionStatus & b);
}

bool modelContainsAny(const QString& model, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (model.contains(QLatin1String(name)))
            return true;
    }
    return false;
}

// The D300S is named by a whole word in any case ("Nikon DSC D300s"): a
// case-sensitive substring test for "DSC D300s" would never match.
bool isD300S(const QString& model) {
    return model.toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(u"D300S");
}

bool cannotBracket(const QString& model) {
    return modelContainsAny(model, {"D3100", "1000D", "D3200"});
}

// The names are case-sensitive substrings: "EOS 5D" also matches "EOS 5D Mark III", but "EOS 7D"
// does not match "EOS 70D".
bool cannotHoldBulb(const QString& model) {
    return modelContainsAny(model, {"EOS 1D", "EOS 5D", "EOS 6D", "EOS 7D"}) || isD300S(model);
}

// These numbers must match the bits tested in enabledModes(). Modes without a capability bit give
// -1, which callers must catch before shifting.
int bitOf(long mode) {
    switch (mode) {
    case FeatureModes::kBracketing:
        return 0;
    case FeatureModes::kBulb:
        return 1;
    case FeatureModes::kFocusStacking:
        return 2;
    case FeatureModes::kTimeLapse:
        return 3;
    case FeatureModes::kMovie:
        return 4;
    default:
        return -1;
    }
}

} // namespace

QSet<long> FeatureEnableRule::enabledModes(qint64 featureMask, qint64 functionStatus,
                                           const QString& cameraModel,
                                           const QString& shootingMode) {
    QSet<long> modes{FeatureModes::kSingle};
    // These bodies cannot bracket whatever their masks say.
    if (bothHave(featureMask, functionStatus, 0) && !cannotBracket(cameraModel))
        modes.insert(FeatureModes::kBracketing);
    // In the camera's own bulb mode the program always works; otherwise these
    // bodies cannot hold a bulb exposure from the box.
    if (shootingMode.toUpper() == QLatin1String("BULB") ||
        (bothHave(featureMask, functionStatus, 1) && !cannotHoldBulb(cameraModel)))
        modes.insert(FeatureModes::kBulb);
    if (bothHave(featureMask, functionStatus, 2))
        modes.insert(FeatureModes::kFocusStacking);
    if (bothHave(featureMask, functionStatus, 3))
        modes.insert(FeatureModes::kTimeLapse);
    // With a feature mask of 15 (bits 0 to 3) movie stays out even if the camera has bit 4, since
    // 15 & 16 is 0.
    if (bothHave(featureMask, functionStatus, 4))
        modes.insert(FeatureModes::kMovie);
    return modes;
}

QSet<long> FeatureEnableRule::enabledModesNow() {
    const ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    return enabledModes(global.shootingModeFeature(), ZUNODefaults::functionStatus(),
                        ZUNODefaults::cameraModel(), global.shootingMode());
}

// The causes are tried from the most lasting to the most passing: camera capability, then model,
// then shooting mode. For movie with functionStatus 31 and featureMask 15, the camera has the bit
// and no model rule applies, so kReasonMode is returned.
QString FeatureEnableRule::disabledReason(long mode, qint64 featureMask, qint64 functionStatus,
                                          const QString& cameraModel, const QString& shootingMode) {
    if (enabledModes(featureMask, functionStatus, cameraModel, shootingMode).contains(mode))
        return QString();
    const int bit = bitOf(mode);
    // No bit means no reason to give: kContinuous gets an empty text here although enabledModes()
    // does not list it.
    if (bit < 0)
        return QString();
    if (!(functionStatus >> bit & 1))
        return QString::fromLatin1(kReasonCamera);
    if ((mode == FeatureModes::kBracketing && cannotBracket(cameraModel)) ||
        (mode == FeatureModes::kBulb && cannotHoldBulb(cameraModel)))
        return QString::fromLatin1(kReasonModel);
    return QString::fromLatin1(kReasonMode);
}

QString FeatureEnableRule::disabledReasonNow(long mode) {
    const ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    return disabledReason(mode, global.shootingModeFeature(), ZUNODefaults::functionStatus(),
                          ZUNODefaults::cameraModel(), global.shootingMode());
}
