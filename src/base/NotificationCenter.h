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
    void ZUNOFEATUREMODECHANGED(const QVariantMap& userInfo);
    void ZUNOPROPERTIESLOADFINISHED();
    void ZUNOCameraHistogramDidChangeNotification();

private:
    NotificationCenter() = default;
};
