#pragma once

#include "sim/CardShot.h"

#include <QByteArray>
#include <QString>

// One file on the virtual card. Pictures keep only their shot and seed; their
// bytes are made when first asked for. Files other engineers' services put
// on the card (movies) carry their bytes.
struct CardFile {
    enum class Kind { Jpeg, Raw, Supplied, Generated };

    QString path;  // "/DCIM/100CANON/IMG_0001.JPG"
    QString entry; // as the box names it in its lists
    qint64 visibleAtMs = 0;
    Kind kind = Kind::Jpeg;
    CardShot shot;
    quint32 seed = 0;
    QByteArray bytes;     // Supplied only
    qint64 size = 0;      // Generated only: bytes made from the seed on demand
    QByteArray thumbnail; // Supplied only; empty: a rendered one
    bool announced = false;
    // Faults on demand: thumbnail requests that fail before one succeeds
    // (-1: every one), and a file the camera refuses to delete.
    int thumbnailFailures = 0;
    bool deleteFails = false;
};
