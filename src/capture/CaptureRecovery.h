#pragma once

#include "capture/CaptureCatchUp.h"
#include "capture/CaptureLedger.h"
#include "capture/DownloadQueue.h"
#include "capture/ReportGap.h"

#include <QObject>
#include <QSet>

class CaptureIntake;
class ZUNODataManager;
class ZUNOFileManager;

// What the capture workspace does each time the link is back (a box that
// restarted, a Wi-Fi that returned, a computer that woke, a new start): the
// catch-up finds the files written meanwhile and hands them to the intake,
// whose duplicate rules apply as to the event list's; once the intake is
// through them, the downloads left waiting resume. While something failed
// since (a thumbnail, a download), an intake run of the event list that took
// something in starts a catch-up too: the link works then, and a full disk
// may have been cleared. So does an event list that skipped files the
// camera wrote (a box that restarted between two requests fails none of
// them), once the intake is through it. GUI thread.
class CaptureRecovery : public QObject {
    Q_OBJECT
public:
    CaptureRecovery(CaptureIntake& intake, ZUNOFileManager& files, ZUNODataManager& catalogue,
                    QObject* parent = nullptr);

    // The connection chain completed with a camera.
    void linkBack();
    // The event polls after a capture went quiet: a box that restarted
    // meanwhile reports none of what the camera wrote since, and no later
    // picture may show the gap, so the card is compared once.
    void captureQuiet();
    bool isCatchingUp() const { return m_catchingUp; }

    CaptureLedger& ledger() { return m_ledger; }
    DownloadQueue& queue() { return m_queue; }
    const DownloadQueue& queue() const { return m_queue; }

signals:
    // The catch-up is over: `broughtIn` files written while the link was
    // down were taken in (0 when none, or the first time a camera is met).
    void caughtUp(int broughtIn, const QString& error);

private:
    void found(const CaptureCatchUp::Result& result);
    void intakeFinished(const QStringList& taken);
    void settleWhenIdle();
    void done(const QString& error);
    // Once the intake is idle, unless a catch-up runs by then.
    void catchUpWhenIdle();

    CaptureIntake& m_intake;
    CaptureLedger m_ledger;
    CaptureCatchUp m_catchUp;
    DownloadQueue m_queue;
    bool m_catchingUp = false;
    QSet<QString> m_handedOver;
    int m_broughtIn = 0;
    bool m_missed = false; // a thumbnail failed since the last catch-up
    ReportGap m_gap;
    bool m_gapFound = false; // an event list skipped files since the last card listing
};
