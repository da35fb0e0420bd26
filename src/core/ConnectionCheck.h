#pragma once

#include "base/RunToken.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

// The connection screen's own chain: identify the camera, then read the box's
// firmware version, then ask which network the box has joined. The screen
// calls it and shows its states; it touches no widget. Lives on the GUI
// thread; its signals are emitted there, each run ends with finished() or
// cancelled().
//
// One detection answers every run that asks while it is in flight: a run
// started while an earlier one (or the application's connection chain) is
// still identifying waits for that answer instead of queueing a detection of
// its own behind it, which a silent box would hold for the whole silence
// time-out a second time. The latest run wins the later steps.
class ConnectionCheck : public QObject {
    Q_OBJECT
public:
    // Outcome of the last detection.
    enum ConnectStyle : qint64 { NoBox = 0, NoCamera = 1, CameraConnected = 2 };

    explicit ConnectionCheck(QObject* parent = nullptr);
    ~ConnectionCheck() override;

    // Starts a run (frimwareConnect of the screen); returns at once.
    void start();
    // Ends the current run at once; answers still on their way change
    // nothing. The exchange already queued at the box still runs its course.
    void cancel();
    // Takes the outcome the application's connection chain has just found
    // instead of asking the box again (no box: there is nothing more to read).
    void adoptChainOutcome();

    bool isRunning() const { return m_running; }
    qint64 connectStyle() const { return m_connectStyle; }
    // The box address of the last run.
    QString boxAddress() const { return m_address; }
    // The last detection's error code (0 when none).
    long detectionErrorCode() const { return m_errorCode; }
    // The box took the connection but never answered it.
    bool boxIsSilent() const { return isSilentBoxCode(m_errorCode); }

    // Firmware of the last run: whether it could be read, the version, and
    // whether it is at least the one the application carries.
    bool firmwareKnown() const { return m_firmwareKnown; }
    QString firmwareVersion() const { return m_firmwareVersion; }
    bool firmwareUpToDate() const { return m_firmwareUpToDate; }
    QString currentRouter() const { return m_router; }

    // Detection codes of a box that accepted the connection and then stayed
    // silent (silence time-out) or closed it without a reply header.
    static bool isSilentBoxCode(long code);

Q_SIGNALS:
    void started(const QString& address);
    // Detection answered; connectStyle() and the camera preferences are set.
    void identified(qint64 style);
    // Only with a connected camera.
    void firmwareRead();
    void routerRead(const QString& name);
    void finished(qint64 style);
    void cancelled();

private:
    void identify();
    void identifiedAs(long status, long errorCode);
    void readFirmware(RunToken::Ticket run);
    void readRouter(RunToken::Ticket run);
    void finishRun();
    void stopWaitingForChain();

    RunToken m_runs;
    // The detection in flight; cancelled only when this object goes, so a
    // summary answering after that stores nothing.
    RunToken m_identification;
    bool m_identifying = false;
    QMetaObject::Connection m_chainIdentified;
    QMetaObject::Connection m_chainCancelled;

    bool m_running = false;
    qint64 m_connectStyle = NoBox;
    QString m_address;
    long m_errorCode = 0;
    bool m_firmwareKnown = false;
    QString m_firmwareVersion;
    bool m_firmwareUpToDate = false;
    QString m_router;
};
