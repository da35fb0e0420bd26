#pragma once

#include <QObject>
#include <atomic>

// What the box is busy with that other loops must leave alone. While a
// firmware image is being sent, the mode poll and live view pause: their
// requests would queue behind the upload or reach a box that is flashing.
// The application pauses the mode monitor; the capture workspace observes
// firmwareUploadingChanged (or reads isFirmwareUploading) for live view.
class BoxActivity : public QObject {
    Q_OBJECT
public:
    static BoxActivity& sharedInstance();

    bool isFirmwareUploading() const { return m_uploading.load(); }
    // Emits on the calling thread when the value changes.
    void setFirmwareUploading(bool uploading);

Q_SIGNALS:
    void firmwareUploadingChanged(bool uploading);

private:
    BoxActivity() = default;
    std::atomic<bool> m_uploading{false};
};
