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

} // namespace

QSet<long> FeatureEnableRule::enabledModes(qint64 featureMask, qint64 functionStatus,
                                           const QString& cameraModel,
                                           const QString& shootingMode) {
    QSet<long> modes{FeatureModes::kSingle};
    // These bodies cannot bracket whatever their masks say.
    if (bothHave(featureMask, functionStatus, 0) &&
        !modelContainsAny(cameraModel, {"D3100", "1000D", "D3200"}))
        modes.insert(FeatureModes::kBracketing);
    // In the camera's own bulb mode the program always works; otherwise these
    // bodies cannot hold a bulb exposure from the box.
    if (shootingMode.toUpper() == QLatin1String("BULB") ||
        (bothHave(featureMask, functionStatus, 1) &&
         !modelContainsAny(cameraModel, {"EOS 1D", "EOS 5D", "EOS 6D", "EOS 7D", "DSC D300s"})))
        modes.insert(FeatureModes::kBulb);
    if (bothHave(featureMask, functionStatus, 2))
        modes.insert(FeatureModes::kFocusStacking);
    if (bothHave(featureMask, functionStatus, 3))
        modes.insert(FeatureModes::kTimeLapse);
    if (bothHave(featureMask, functionStatus, 4))
        modes.insert(FeatureModes::kMovie);
    return modes;
}

QSet<long> FeatureEnableRule::enabledModesNow() {
    const ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    return enabledModes(global.shootingModeFeature(), ZUNODefaults::functionStatus(),
                        ZUNODefaults::cameraModel(), global.shootingMode());
}
