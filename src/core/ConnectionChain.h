#pragma once

#include <QObject>
#include <QString>
#include <atomic>

// The chain that (re)establishes the connection to the box and the camera:
// identification, save-to-card, the Nikon burst count, the box's network and
// firmware version. Records the outcome as the connection status and posts
// "NotificationConnectStateChanged". Lives on the GUI thread; its signals are
// emitted there.
//
// Chains may overlap (a second detectCamera() before the first ended). Both
// run their commands, but only the chain started last records anything and
// emits its end: an earlier chain finishing late cannot overwrite the status,
// camera identity or table of a later one (an overtaken chain whose summary
// answers late skips to the network status).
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

    // The chain started last has not finished yet.
    bool isRunning() const { return m_finished.load() != m_latest.load(); }

Q_SIGNALS:
    // Show the progress indicator.
    void chainStarted();
    // The property panel's camera-name text (a localization key, or the
    // camera model when `enabled`) and whether its, the mode and the
    // feature-mode buttons are enabled.
    void panelStateChanged(const QString& cameraNameText, bool enabled);
    // The chain ended with this connection status; remove the indicator.
    void chainFinished(long status);

private:
    ConnectionChain() = default;

    bool isCurrent(quint64 chain) const { return m_latest.load() == chain; }
    void recordStatus(quint64 chain, long status);

    // The steps after identification; each starts from the previous
    // completion, on the link thread.
    void setCameraSaveToSDCard(quint64 chain, long status);
    void setSavedBurstNumber(quint64 chain, long status);
    void getCurrentRouter(quint64 chain, long status);
    void setFirmwareVersion(quint64 chain, long status);

    // The end of the chain, handed to the GUI thread.
    void finishWithoutBox(quint64 chain);
    void finish(quint64 chain, long status);
    void markFinished(quint64 chain, long status);

    std::atomic<quint64> m_latest{0};
    std::atomic<quint64> m_finished{0};
};
