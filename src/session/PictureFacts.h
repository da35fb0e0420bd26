#pragma once

#include "library/ImageProperties.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What a downloaded picture's name may be made of. Every text here may come
// from the box or the camera and is unchecked: NameTemplate makes each safe
// as it uses it.
struct PictureFacts {
    QString session;
    std::optional<QDateTime> captured; // from the picture's EXIF
    QDateTime arrived;                 // when it reached this computer
    qint64 counter = 1;
    QString camera;   // the model the box reported
    QString serial;   // the body's serial number: the box's, else the picture's
    QString original; // the camera's file name without its extension
    QString ext;      // the camera's extension, as written, without the dot
    QString iso;
    QString shutter; // "1/250", "2"
    QString aperture;

    // The capture time when there is one, else the arrival.
    QDateTime when() const { return captured.value_or(arrived); }

    // `original` and `ext` from the camera's file name ("IMG_0001.JPG").
    void setCameraName(const QString& fileName);
    // Capture time and exposure values from the picture's EXIF; the serial
    // and the camera's model only when none is known yet.
    void readExif(const ImageProperties& properties);
};
