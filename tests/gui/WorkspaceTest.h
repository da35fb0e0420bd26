#pragma once

#include "LinkOutcome.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/LiveViewSession.h"
#include "core/AppState.h"
#include "screens/capture/CaptureViewController.h"

#include <QPushButton>
#include <QTest>

// What the live-view workspace suites share: the shared state a workspace
// starts from, and live view switched off through its button until the
// session has settled.
namespace WorkspaceTest {

// Frames unpaced (the suites move the workspace's clock only by hand, so
// waiting for frames needs no clock steps), connected, live view off, the
// default feature mode.
inline void resetSharedState() {
    ZUNODefaults::setLiveViewFrameRate(0);
    RunFlags::sharedInstance().setCurrConnStatus(2);
    AppState::sharedInstance().setIsLiveViewShow(false);
    AppState::sharedInstance().setFeatureMode(AppState::kDefaultFeatureMode);
}

inline bool switchOffAndSettle(CaptureViewController& view, int waitMs) {
    if (view.activeButton()->isChecked())
        QTest::mouseClick(view.activeButton(), Qt::LeftButton);
    else
        view.activeButtonClickAction(false);
    const bool off = QTest::qWaitFor(
        [&] { return view.session()->state() == LiveViewSession::State::Off; }, waitMs);
    return off && drainLink();
}

} // namespace WorkspaceTest
