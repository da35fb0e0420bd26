#pragma once

#include <QtGlobal>

// Implemented by the service that owns the shutter, so that tests and
// zuno-box-sim can make the camera shoot on its own.
class CaptureControl {
public:
    virtual ~CaptureControl() = default;
    // A release every `intervalMs` of the box clock from `nowMs` on, as a
    // photographer pressing the body's shutter; 0 stops it. The releases due
    // by `nowMs` under the setting before are made first.
    virtual void setAutoShoot(qint64 intervalMs, qint64 nowMs) = 0;
};
