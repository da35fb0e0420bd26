#include "core/LaunchSettings.h"

#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/AppState.h"
#include "core/BoxAddress.h"

#include <QVariant>

void LaunchSettings::resetPerRunState() {
    RunFlags::sharedInstance().setCurrConnStatus(0);
    using S = ZUNODefaults::Settings;
    ZUNODefaults::setAndSyncObjects({ZUNODefaults::entry(S::modeSettable, false),
                                     ZUNODefaults::entry(S::mirror, false),
                                     ZUNODefaults::entry(S::rotate, 0),
                                     ZUNODefaults::entry(S::imageDownloadPosition, QVariant())});
    AppState::sharedInstance().setModeMonitorProcessing(false);
    AppState::sharedInstance().setIsFirstLoading(true);
    AppState::sharedInstance().setIsLiveViewShow(false);
}

void LaunchSettings::initSetting(const QString& address) {
    // A box named at launch is stored once, without looking at the
    // computer's network.
    using S = ZUNODefaults::Settings;
    ZUNODefaults::setAndSyncObjects(
        {ZUNODefaults::entry(S::ipAddress,
                             address.isEmpty() ? BoxAddress::startupAddress() : address),
         ZUNODefaults::entry(S::cameraName, QVariant()),
         ZUNODefaults::entry(S::cameraModel, QVariant())});
}
