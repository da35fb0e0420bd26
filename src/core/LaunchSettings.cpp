/*
 * Puts shared settings, run flags and application state back to their starting values, holding no
 * state of its own. The address and camera identity are left to initSetting().
 */
#include "core/LaunchSettings.h"

#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/AppState.h"
#include "core/BoxAddress.h"

#include <QVariant>

void LaunchSettings::resetPerRunState() {
    RunFlags::sharedInstance().setCurrConnStatus(0);
    ZUNODefaults::setModeSettable(false);
    ZUNODefaults::setMirror(false);
    ZUNODefaults::setRotate(0);
    AppState::sharedInstance().setModeMonitorProcessing(false);
    ZUNODefaults::removeImageDownloadPosition();
    AppState::sharedInstance().setIsFirstLoading(true);
    AppState::sharedInstance().setIsLiveViewShow(false);
}

void LaunchSettings::initSetting() {
    ZUNODefaults::setIPAddress(BoxAddress::startupAddress());
    // An invalid QVariant stands for "no camera known".
    ZUNODefaults::setCameraName(QVariant());
    ZUNODefaults::setCameraModel(QVariant());
}
