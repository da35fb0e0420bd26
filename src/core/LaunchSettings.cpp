/*
 * Puts flags and stored settings back to their starting values, in two groups: per-run state, and
 * the box address with the camera's details. startRun() resets both, resetPerRunState() and
 * initSetting() one each.
 */
#include "core/LaunchSettings.h"

#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/AppState.h"
#include "core/BoxAddress.h"

#include <QVariant>

namespace {
using S = ZUNODefaults::Settings;

QList<ZUNODefaults::Entry> perRunEntries() {
    return {ZUNODefaults::entry(S::modeSettable, false), ZUNODefaults::entry(S::mirror, false),
            ZUNODefaults::entry(S::rotate, 0),
            ZUNODefaults::entry(S::imageDownloadPosition, QVariant())};
}

// The camera's name, model and serial are reset along with the address, so initSetting() drops
// them even when the address stays the same.
QList<ZUNODefaults::Entry> addressEntries(const QString& address) {
    // A box named at launch is stored once, without looking at the
    // computer's network.
    return {ZUNODefaults::entry(S::ipAddress,
                                address.isEmpty() ? BoxAddress::startupAddress() : address),
            ZUNODefaults::entry(S::cameraName, QVariant()),
            ZUNODefaults::entry(S::cameraModel, QVariant()),
            ZUNODefaults::entry(S::cameraSerial, QVariant())};
}

void resetRunFlags() {
    RunFlags::sharedInstance().setCurrConnStatus(0);
    AppState::sharedInstance().setModeMonitorProcessing(false);
    AppState::sharedInstance().setIsFirstLoading(true);
    AppState::sharedInstance().setIsLiveViewShow(false);
}
} // namespace

// Leaves the stored address and camera details as they are.
void LaunchSettings::resetPerRunState() {
    resetRunFlags();
    ZUNODefaults::setAndSyncObjects(perRunEntries());
}

void LaunchSettings::initSetting(const QString& address) {
    ZUNODefaults::setAndSyncObjects(addressEntries(address));
}

void LaunchSettings::startRun(const QString& address) {
    resetRunFlags();
    // The lists are joined so that both groups go through one setAndSyncObjects() call instead of
    // two.
    ZUNODefaults::setAndSyncObjects(perRunEntries() + addressEntries(address));
}
