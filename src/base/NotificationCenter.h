#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The process-wide notification centre: one signal per notification name.
// Signals are emitted on the poster's thread; receivers on other threads get
// them queued, so widgets are only touched on the GUI thread.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter* sharedInstance();

    void postCameraEventDidChange() { Q_EMIT ZUNOCameraEventDidchangeNotification(); }
    void postReceiveSize(const QVariantList& headerContentSize) {
        Q_EMIT ZUNOCameraReceiveSizeNotification(headerContentSize);
    }

Q_SIGNALS:
    // New files wait on the camera (reply header's event flag).
    void ZUNOCameraEventDidchangeNotification();
    // (request header text, content part, announced size); the content part
    // is a QString for text requests and a QByteArray for byte requests.
    void ZUNOCameraReceiveSizeNotification(const QVariantList& headerContentSize);
    void NotificationConnectStateChanged();
    void NotificationShootingModeChanged();
    void NotificationModeChanged();
    void NotificationPropertyRefresh(const QString& getCode);
    // A property's value was read anew or set by the window (any screen):
    // what shows that value follows. Unlike the refresh above, nothing
    // re-reads the panel's row for it, so no read can loop back here.
    void ZUNOPropertyValueChanged(long getCode);
    void ZUNOFEATUREMODECHANGED(const QVariantMap& userInfo);
    void ZUNOPROPERTIESLOADFINISHED();
    void ZUNOCameraHistogramDidChangeNotification();

private:
    NotificationCenter() = default;
};
