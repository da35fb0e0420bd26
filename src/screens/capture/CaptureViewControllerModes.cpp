// The capture workspace's feature-mode changes: what leaving a program
// sends, the panel each program places over live view, and the movie-mode
// entry.
#include "screens/capture/CaptureViewController.h"

#include "base/ZUNODefaults.h"
#include "capture/LiveViewSession.h"
#include "capture/MovieModeSwitch.h"
#include "core/AppState.h"
#include "core/FeatureModes.h"
#include "link/table/CommandNumbers.h"
#include "screens/capture/LiveViewPane.h"
#include "screens/capture/ShutterBar.h"
#include "screens/programs/DefaultView.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/SheetAlert.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace {} // namespace

void CaptureViewController::addProgramPanel(QWidget* panel) {
    QRect frame(QPoint(), panel->size());
    frame.moveCenter(m_liveView->rect().center());
    panel->setGeometry(frame);
    panel->show();
    panel->raise();
    // The panel lies over the picture, above the bar: Tab reaches it before
    // the bar's buttons, not after the strip (it is made later than both).
    // (setTabOrder ignores a widget that takes no focus.)
    QWidget* before = m_bar->activeButton()->previousInFocusChain();
    while (before != m_bar->activeButton() && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    if (before == m_bar->activeButton() || before == panel || panel->isAncestorOf(before))
        return;
    // The panel and its controls as one run, in their own order: controls
    // made after the workspace's are not next to the panel in the chain.
    QWidgetList run{panel};
    for (QWidget* w = panel->nextInFocusChain(); w != panel; w = w->nextInFocusChain()) {
        if (panel->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
            run << w;
    }
    for (QWidget* w : std::as_const(run)) {
        setTabOrder(before, w);
        before = w;
    }
}

void CaptureViewController::featureModeDidChanged(long mode) {
    const long previous = m_featureMode;
    const bool programLeft = std::exchange(m_programLeft, false);
    if (mode == previous)
        return;
    // A running program is stopped, with the user's consent, before its
    // panel goes; otherwise the picker goes back to it.
    if (!programLeft && runningProgram()) {
        confirmProgramStop(ProgramLeave::WaitForEnd, LeaveCause::OtherProgram,
                           [this, previous](bool stopped) {
                               if (!stopped) {
                                   emit featureModeRestored(previous);
                                   return;
                               }
                               m_programLeft = true;
                               featureModeDidChanged(AppState::sharedInstance().featureMode());
                           });
        return;
    }
    const FeatureModeTable::Leaving leaving = FeatureModeTable::leaving(previous);
    // A recording ends before the camera leaves the movie mode.
    if (leaving.stopVideoMode)
        m_shutter->movie().stop();
    m_movieMode->modeChanged(leaving.stopVideoMode);
    if (leaving.sendLeaveBulb)
        leaveBulbProgram();

    m_featureMode = mode;
    AppState::sharedInstance().setFeatureMode(mode);
    if (m_tempView)
        m_tempView->hide();
    m_tempView = nullptr;
    m_bar->quickmenuButton()->setEnabled(m_lastUsable.value_or(false) && m_quickMenuReady);

    const FeatureModeTable::Entering entering = FeatureModeTable::entering(mode);
    if (entering.movieEntry) {
        enterMovieMode(previous);
        return;
    }
    if (!entering.known)
        return;
    m_bar->quickmenuButton()->setChecked(entering.quickMenuChecked);
    m_tempView = programPanel(entering.panel);
    if (entering.sendEnterBulb)
        enterBulbProgram();
    if (entering.showPanel)
        addProgramPanel(m_tempView);
    if (entering.reloadPanel)
        reloadProgramPanel(entering.panel);
    if (entering.liveViewOff) {
        setLiveViewSwitch(false);
        // The camera leaves live view too, not just the frame loop; leaving
        // the movie mode stops it once the video mode has ended.
        if (isActivating() && !leaving.stopVideoMode)
            stopLiveView();
    }
    m_bar->setTriggerPicture(QStringLiteral("icon_button_trigger"));
}

void CaptureViewController::connectMovieMode() {
    m_movieMode = new MovieModeSwitch(this);
    connect(m_movieMode, &MovieModeSwitch::videoModeStopped, this, [this] {
        if (isActivating())
            stopLiveView();
    });
    connect(m_movieMode, &MovieModeSwitch::starting, this, [this] {
        m_bar->quickmenuButton()->setEnabled(false);
        m_bar->setTriggerPicture(QStringLiteral("ico_btn_record_normal"));
        setLiveViewSwitch(true);
    });
    connect(m_movieMode, &MovieModeSwitch::startFailed, this, [this] { setLiveViewSwitch(false); });
    connect(m_movieMode, &MovieModeSwitch::started, this, &CaptureViewController::startLiveView);
    connect(m_movieMode, &MovieModeSwitch::wrongMode, this, [this] {
        const RunToken::Ticket run = m_movieMode->currentRun();
        const long previous = m_movieModeLeftFrom;
        QMessageBox* box = SheetAlert::open(
            this, this, QString(), ZunoTexts::localized("Movie Wrong Mode"), QString(),
            ZunoTexts::localized("OK"), QString(), [this, run, previous](bool) {
                if (!run.isCurrent())
                    return;
                m_featureMode = previous;
                AppState::sharedInstance().setFeatureMode(previous);
                hideQuickMenu();
                emit featureModeRestored(previous);
            });
        box->setObjectName(QStringLiteral("movieWrongModeAlert"));
    });
}

void CaptureViewController::enterMovieMode(long previous) {
    m_movieModeLeftFrom = previous;
    m_movieMode->enter(ZUNODefaults::cameraModel());
}
