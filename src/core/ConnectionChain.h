#pragma once

#include "base/RunToken.h"
#include "base/ThreadHop.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

// The chain that (re)establishes the connection to the box and the camera:
// identification, save-to-card, the Nikon burst count, the box's network and
// firmware version. Records the outcome as the connection status and posts
// "NotificationConnectStateChanged". Lives on the GUI thread; its signals are
// emitted there.
//
// A plain request (flag false) while a plain detection is still in flight
// joins that chain: the detection has not been answered yet, so its answer is
// as fresh as a new one, and a silent box would otherwise hold a second
// detection for another whole silence time-out. A request after the detection
// answered starts a new chain that overtakes the running one: an earlier chain
// finishing late cannot overwrite the status, camera identity or table of a
// later one (an overtaken chain still runs its network and firmware steps).
class ConnectionChain : public QObject {
    Q_OBJECT
public:
    static ConnectionChain* sharedInstance();

    // Localization keys of the property panel's camera-name text.
    static constexpr const char* kNoBoxKey = "No ZUNO Remote";
    static constexpr const char* kNoCameraKey = "No Camera";

    // Runs the chain; `flag` goes to the box as the detection content. Call
    // on the GUI thread; returns at once.
    void detectCamera(bool flag);
    // The user gave up on the running chain: it records and reports nothing
    // more. Its exchange already at the box still runs its course.
    void cancel();

    // The chain started last has neither finished nor been cancelled.
    bool isRunning() const { return m_running.load(); }
    // Its detection has not been answered yet.
    bool isIdentifying() const { return m_identifying; }
    // The box address the chain started last is trying.
    QString boxAddress() const { return m_address; }
    // The detection error code of the last answered detection (0 when none).
    long lastErrorCode() const { return m_lastErrorCode; }

Q_SIGNALS:
    // Show the progress indicator.
    void chainStarted();
    // The current chain's detection answered: the connection status and the
    // detection's error code (0 when none).
    void identified(long status, long errorCode);
    // The property panel's camera-name text (a localization key, or the
    // camera model when `enabled`) and whether its, the mode and the
    // feature-mode buttons are enabled.
    void panelStateChanged(const QString& cameraNameText, bool enabled);
    // The chain ended with this connection status; remove the indicator.
    void chainFinished(long status);
    // The chain was cancelled; remove the indicator, nothing was recorded.
    void chainCancelled();

private:
    ConnectionChain() = default;

    void recordStatus(const RunToken::Ticket& chain, long status);
    void detectionAnswered(const RunToken::Ticket& chain, long status, long errorCode);

    // The steps after identification; each starts from the previous
    // completion, on the link thread.
    void setCameraSaveToSDCard(RunToken::Ticket chain, long status);
    void setSavedBurstNumber(RunToken::Ticket chain, long status);
    void getCurrentRouter(RunToken::Ticket chain, long status);
    void setFirmwareVersion(RunToken::Ticket chain, long status);

    // The end of the chain, on the GUI thread.
    void finishWithoutBox(const RunToken::Ticket& chain);
    void finish(const RunToken::Ticket& chain, long status);
    void markFinished(long status);

    RunToken m_runs;
    // The way from the link-thread steps to the GUI thread, taken once here.
    const ThreadHop m_toGui = ThreadHop::toGuiThread(this);
    std::atomic<bool> m_running{false};
    // GUI thread only.
    bool m_identifying = false;
    bool m_identifyingFlag = false;
    QString m_address;
    long m_lastErrorCode = 0;
    // Set by cancel() for the chain started last.
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};
