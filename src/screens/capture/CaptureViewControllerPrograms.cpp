// The shooting programs' panels in the workspace: made on first use and
// placed over live view, handed the shutter, and asked before they are left
// while a series runs.
#include "screens/capture/CaptureViewController.h"

#include "core/FeatureModes.h"
#include "programs/BracketingProgram.h"
#include "programs/FocusStackingProgram.h"
#include "programs/TimeLapseProgram.h"
#include "programs/TimedBulbProgram.h"
#include "screens/capture/LiveViewPane.h"
#include "screens/capture/ProgramHost.h"
#include "screens/capture/ShutterBar.h"
#include "screens/programs/BracketingView.h"
#include "screens/programs/BulbView.h"
#include "screens/programs/DefaultView.h"
#include "screens/programs/FocusStackingView.h"
#include "screens/programs/ProgramPanelView.h"
#include "screens/programs/TimeLapseView.h"
#include "widgets/SheetAlert.h"
#include "widgets/ZunoTexts.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

QWidget* CaptureViewController::programPanel(FeatureModeTable::Panel panel) {
    return m_programs->panel(panel);
}

void CaptureViewController::reloadProgramPanel(FeatureModeTable::Panel panel) {
    m_programs->reload(panel);
    emit programPanelReload(m_programs->current());
}

void CaptureViewController::showTimeLapseOnTheBox() {
    // A job the box runs on its own (left by an earlier run, or running
    // through a drop) shows with its progress once the camera is there,
    // without the program being entered first; a program chosen meanwhile
    // is not taken away. The question is asked by a program of its own, so
    // the panel is made only when there is a job to show.
    if (m_featureMode != FeatureModes::kSingle)
        return;
    auto* question = new TimeLapseProgram(m_clock, this);
    connect(question, &TimeLapseProgram::probeFinished, this, [this, question](bool running) {
        // Gone before it follows the job: the panel's program does that.
        question->deleteLater();
        if (!running || m_featureMode != FeatureModes::kSingle || !m_lastUsable.value_or(false))
            return;
        emit featureModeChosen(FeatureModes::kTimeLapse);
        featureModeDidChanged(FeatureModes::kTimeLapse);
        // The panel's own program asks again and follows the job.
        reloadProgramPanel(FeatureModeTable::Panel::TimeLapse);
    });
    question->probe();
}

void CaptureViewController::enterBulbProgram() {
    m_programs->enterBulbProgram();
}

void CaptureViewController::leaveBulbProgram() {
    m_programs->leaveBulbProgram();
}

void CaptureViewController::connectPrograms() {
    connect(m_shutter, &ShutterControl::bulbProgramRequested, this,
            [this] { m_programs->pressBulb(); });
    connect(m_shutter, &ShutterControl::programPanelRequested, this,
            [this] { m_programs->shootProgram(); });
    connect(m_shutter, &ShutterControl::bracketingRequested, this, [this] {
        BracketingView* bracketing = m_programs->currentBracketing();
        if (!bracketing)
            return;
        if (isActivating())
            activeButtonClickAction(false);
        if (bracketing->isHidden()) {
            m_bar->quickmenuButton()->setChecked(true);
            quickMenuClickAtion();
        }
        bracketing->shootButtonOnClick();
    });
}

QWidget* CaptureViewController::tempView() const {
    return m_programs->current();
}

ShootingProgram* CaptureViewController::runningProgram() const {
    return m_programs->runningProgram();
}

bool CaptureViewController::stopRunningProgram() {
    ShootingProgram* program = runningProgram();
    if (program)
        program->requestStop();
    return program;
}

void CaptureViewController::confirmProgramStop(ProgramLeave leave, LeaveCause cause,
                                               std::function<void(bool stopped)> decided) {
    ShootingProgram* program = runningProgram();
    if (!program) {
        decided(true);
        return;
    }
    if (m_stopQuestion) {
        // One question at a time; a second way out waits for its answer.
        decided(false);
        return;
    }
    // One dialog at a time: an alert the panel still shows gives way.
    if (auto* panel = qobject_cast<ProgramPanelView*>(m_programs->current()))
        panel->closeEndAlert();
    const bool quitting = cause == LeaveCause::Quitting;
    const bool onBox = program->continuesOnBox();
    // Stop, then (a job the box runs by itself may be left to it) leave
    // running, then keep.
    constexpr int kStop = 0;
    const int leaveRunning = onBox ? 1 : -1;
    const int keep = onBox ? 2 : 1;
    QList<SheetAlert::Choice> choices{
        {ZunoTexts::localized(quitting ? "Stop And Quit" : "Stop Program"),
         QMessageBox::DestructiveRole,
         {}}};
    if (onBox)
        choices.append(
            {ZunoTexts::localized(quitting ? "Quit Leaving Job On Box" : "Leave Running On Box"),
             QMessageBox::AcceptRole,
             {}});
    choices.append({ZunoTexts::localized(quitting                         ? "Do Not Quit"
                                         : cause == LeaveCause::OtherPage ? "Stay On Page"
                                                                          : "Keep This Program"),
                    QMessageBox::RejectRole,
                    {}});
    QPointer<ShootingProgram> guarded(program);
    // The choice that ends nothing: the box's job goes on either way, any
    // other program only when the user stays.
    QMessageBox* box = SheetAlert::ask(
        window(), this, QMessageBox::Question, ZunoTexts::localized("Program Running Title"),
        ZunoTexts::localized(onBox      ? "Program On Box Message"
                             : quitting ? "Program Running Quit Message"
                                        : "Program Running Message"),
        program->progressText(), choices, onBox ? leaveRunning : keep, keep,
        [this, leaveRunning, guarded, leave, decided](int chosen) {
            m_stopQuestion = nullptr;
            if (chosen == leaveRunning && leaveRunning >= 0) {
                decided(true);
                return;
            }
            if (chosen != kStop) {
                decided(false);
                return;
            }
            stopThenDecide(guarded, leave, decided);
        });
    box->setObjectName(QString::fromLatin1(kStopQuestionName));
    m_stopQuestion = box;
    // Live while open; a program that ends meanwhile takes the question
    // with it, so that its own end alert is the only dialog.
    const auto refresh = [box, guarded] {
        const QString text = guarded ? guarded->progressText() : QString();
        // An empty text would rebuild the box's layout and lose its width.
        if (!text.isEmpty())
            box->setInformativeText(text);
    };
    connect(program, &ShootingProgram::progressChanged, box, refresh);
    // Texts that count time (a bulb's seconds) change without a signal.
    auto* tick = new QTimer(box);
    connect(tick, &QTimer::timeout, box, refresh);
    tick->start(1000);
    connect(program, &ShootingProgram::ended, box, [box] {
        if (box->isVisible() && !box->clickedButton())
            box->close();
    });
}

void CaptureViewController::stopThenDecide(const QPointer<ShootingProgram>& guarded,
                                           ProgramLeave leave,
                                           const std::function<void(bool stopped)>& decided) {
    if (!guarded || !guarded->isRunning()) {
        decided(true);
        return;
    }
    if (leave == ProgramLeave::Immediately) {
        guarded->requestStop();
        decided(true);
        return;
    }
    // The camera is back as it was before the panel or window goes; a stop
    // the camera refused keeps both (the panel says why).
    auto links = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    const auto settle = [links, decided](bool stopped) {
        disconnect(links->first);
        disconnect(links->second);
        decided(stopped);
    };
    links->first = connect(guarded, &ShootingProgram::ended, this,
                           [settle](const ProgramEnd&) { settle(true); });
    links->second = connect(guarded, &ShootingProgram::stopFailed, this,
                            [settle](const QString&) { settle(false); });
    guarded->requestStop();
}
