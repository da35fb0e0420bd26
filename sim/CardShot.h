#pragma once

#include <QDateTime>
#include <QString>

class VirtualCamera;

// The camera settings a picture was taken with, as its EXIF reports them.
struct CardShot {
    QString make;
    QString model;
    QDateTime dateTime;           // box clock time of the release
    qint64 exposureNumerator = 1; // ExposureTime as a fraction of seconds
    qint64 exposureDenominator = 125;
    double fNumber = 5.6;
    int iso = 100;
    double exposureBias = 0.0;
    int flash = 0x10; // did not fire, flash off
    int focalLength = 50;
    int orientation = 1; // the EXIF tag: how the body was held
    bool jpeg = true;    // which files one release writes
    bool raw = false;

    // The current settings of the camera; bulb and time count as one second.
    static CardShot fromCamera(const VirtualCamera& camera, qint64 clockMs);

    // Date and time of a box clock instant (the card's clock starts at
    // 2026-01-01 00:00:00 UTC).
    static QDateTime clockDateTime(qint64 clockMs);

    void setExposureMs(qint64 ms);
    double exposureSeconds() const;

    // "1/125", "0\"5", "30\"", "300/10s": the brands' shutter-speed texts.
    // False for bulb, time and other texts that are not a duration.
    static bool parseShutterSpeed(const QString& text, qint64* numerator, qint64* denominator);
};
