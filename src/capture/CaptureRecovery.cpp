#include "capture/CaptureRecovery.h"

#include "base/ZUNODefaults.h"
#include "capture/CaptureIntake.h"

#include <QTimer>

CaptureRecovery::CaptureRecovery(CaptureIntake& intake, ZUNOFileManager& files,
                                 ZUNODataManager& catalogue, QObject* parent)
    : QObject(parent)
    , m_intake(intake)
    , m_ledger(intake, catalogue)
    , m_catchUp(catalogue)
    , m_queue(files, catalogue) {
    connect(&m_ledger, &CaptureLedger::progressChanged, &m_queue, &DownloadQueue::refresh);
    // Before the card is compared: what the event list brought in meanwhile
    // is the camera's record by then.
    connect(&m_catchUp, &CaptureCatchUp::cameraNamed, this, [this](const QString& camera) {
        m_ledger.setCamera(camera);
        m_queue.setCamera(camera);
    });
    connect(&intake, &CaptureIntake::finished, this, &CaptureRecovery::intakeFinished);
    connect(&intake, &CaptureIntake::thumbnailFailed, this, [this] { m_missed = true; });
    connect(&intake, &CaptureIntake::eventsListed, this, [this](const QStringList& entries) {
        if (m_gap.listed(entries))
            m_gapFound = true;
    });
}

void CaptureRecovery::linkBack() {
    m_catchingUp = true;
    m_missed = false;
    m_gapFound = false;
    m_handedOver.clear();
    m_broughtIn = 0;
    m_catchUp.run(ZUNODefaults::autoThumbnails(), false,
                  [this](const CaptureCatchUp::Result& result) { found(result); });
}

void CaptureRecovery::captureQuiet() {
    // As a gap: at once when the intake is idle, else after its run. One
    // under way lists the card after the capture.
    if (m_catchingUp)
        return;
    m_gapFound = true;
    catchUpWhenIdle();
}

void CaptureRecovery::found(const CaptureCatchUp::Result& result) {
    if (result.error.isEmpty())
        m_gap.setNewest(result.newest);
    if (!result.error.isEmpty() || result.found.isEmpty()) {
        done(result.error);
        return;
    }
    // Only the files written meanwhile count as brought in; a thumbnail
    // fetched again is not news.
    for (const QString& entry : result.found)
        if (!result.unfinished.contains(entry))
            m_handedOver.insert(entry);
    m_intake.take(result.found);
    settleWhenIdle();
}

void CaptureRecovery::intakeFinished(const QStringList& taken) {
    if (!m_catchingUp) {
        // The link works: what failed for a reason that did not drop it (a
        // full disk) is tried again once the intake has had its turn.
        // Files skipped: at once, as what the intake does next (a list that
        // waited, a fetch) would not find them; what the catch-up finds
        // waits for it.
        if (m_gapFound)
            linkBack();
        else if (!taken.isEmpty() && (m_missed || m_queue.waiting() > 0))
            catchUpWhenIdle();
        return;
    }
    for (const QString& entry : taken)
        if (m_handedOver.remove(entry))
            ++m_broughtIn;
    settleWhenIdle();
}

void CaptureRecovery::catchUpWhenIdle() {
    QTimer::singleShot(0, this, [this] {
        if (!m_catchingUp && m_intake.state() == CaptureIntake::State::Idle &&
            !m_intake.hasPending())
            linkBack();
    });
}

void CaptureRecovery::settleWhenIdle() {
    // After the intake's own step: a finished run may start the list that
    // waited for it. A fetch of the event list is not this run's, and what
    // it brings is taken by the same rules.
    QTimer::singleShot(0, this, [this] {
        const CaptureIntake::State state = m_intake.state();
        if (m_catchingUp && !m_catchUp.isRunning() &&
            (state == CaptureIntake::State::Idle || state == CaptureIntake::State::Fetching) &&
            !m_intake.hasPending())
            done({});
    });
}

void CaptureRecovery::done(const QString& error) {
    if (!m_catchingUp)
        return;
    m_catchingUp = false;
    m_handedOver.clear();
    emit caughtUp(m_broughtIn, error);
    m_queue.resume();
    // A gap the event lists showed while the card was compared may lie past
    // that listing: once more, after the intake's turn.
    if (m_gapFound)
        catchUpWhenIdle();
}
