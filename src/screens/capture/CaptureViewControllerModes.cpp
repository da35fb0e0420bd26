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
#include "screens/capture/ProgramHost.h"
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
    m_programs->place(panel, m_bar->activeButton());
}

void CaptureViewController::featureModeDidChanged(long mode) {
    const long previous = m_featureMode;
    // The flag is cleared on each call, even when the mode turns out unchanged, so one consent
    // covers one change only.
    const bool programLeft = std::exchange(m_programLeft, false);
    if (mode == previous)
        return;
    // A running program is stopped, with the user's consent, before its
    // panel goes; otherwise the picker goes back to it.
    if (!programLeft && runningProgram()) {
        // Nothing has changed yet when the question opens: the previous mode and its panel stay
        // until the answer comes.
        confirmProgramStop(ProgramLeave::WaitForEnd, LeaveCause::OtherProgram,
                           [this, previous](bool stopped) {
                               if (!stopped) {
                                   emit featureModeRestored(previous);
                                   return;
                               }
                               // Lets the repeated call pass the question. The mode is then read
                               // from AppState at the time of the answer, not kept from the first
                               // call.
                               m_programLeft = true;
                               featureModeDidChanged(AppState::sharedInstance().featureMode());
                           });
        return;
    }
    // Looked up by the mode being left, and carried out before m_featureMode is replaced.
    const FeatureModeTable::Leaving leaving = FeatureModeTable::leaving(previous);
    // A recording ends before the camera leaves the movie mode.
    if (leaving.stopVideoMode)
        m_shutter->movie().stop();
    m_movieMode->modeChanged(leaving.stopVideoMode);
    if (leaving.sendLeaveBulb)
        leaveBulbProgram();

    m_featureMode = mode;
    AppState::sharedInstance().setFeatureMode(mode);
    m_programs->hideCurrent();
    // Cleared before the early returns below, so that movie mode or an unknown mode does not keep
    // the former program's panel as current.
    m_programs->setCurrent(nullptr);
    // A camera whose usability is not yet known counts as not usable.
    m_bar->quickmenuButton()->setEnabled(m_lastUsable.value_or(false) && m_quickMenuReady);

    const FeatureModeTable::Entering entering = FeatureModeTable::entering(mode);
    if (entering.movieEntry) {
        // Returns before the trigger picture is set at the end; the movie switch's starting signal
        // sets the record picture instead.
        enterMovieMode(previous);
        return;
    }
    if (!entering.known)
        return;
    m_bar->quickmenuButton()->setChecked(entering.quickMenuChecked);
    // Has to come before addProgramPanel(), which is handed the current panel.
    m_programs->setCurrent(programPanel(entering.panel));
    if (entering.sendEnterBulb)
        enterBulbProgram();
    if (entering.showPanel)
        addProgramPanel(m_programs->current());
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

// Must run before the first mode change, since featureModeDidChanged() uses m_movieMode without a
// null check.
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
    // Takes back the live view switch that the starting signal turned on.
    connect(m_movieMode, &MovieModeSwitch::startFailed, this, [this] { setLiveViewSwitch(false); });
    connect(m_movieMode, &MovieModeSwitch::started, this, &CaptureViewController::startLiveView);
    connect(m_movieMode, &MovieModeSwitch::wrongMode, this, [this] {
        // Run and previous mode are captured when the alert opens, because a later entry into
        // movie mode overwrites m_movieModeLeftFrom.
        const RunToken::Ticket run = m_movieMode->currentRun();
        const long previous = m_movieModeLeftFrom;
        QMessageBox* box = SheetAlert::open(
            this, this, QString(), ZunoTexts::localized("Movie Wrong Mode"), QString(),
            ZunoTexts::localized("OK"), QString(), [this, run, previous](bool) {
                // An answer to an alert from an earlier run is ignored; otherwise it would throw
                // back a mode chosen since.
                if (!run.isCurrent())
                    return;
                // Set directly rather than through featureModeDidChanged(), so no leaving or
                // entering steps run for the way back.
                m_featureMode = previous;
                AppState::sharedInstance().setFeatureMode(previous);
                hideQuickMenu();
                emit featureModeRestored(previous);
            });
        box->setObjectName(QStringLiteral("movieWrongModeAlert"));
    });
}

void CaptureViewController::enterMovieMode(long previous) {
    // Stored before enter(), as the wrong-mode handler reads it to know where to go back to.
    m_movieModeLeftFrom = previous;
    m_movieMode->enter(ZUNODefaults::cameraModel());
}
