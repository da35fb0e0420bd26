#pragma once

#include "sim/FirmwareSettings.h"

// Implemented by the service that owns the box's firmware, so that tests and
// zuno-box-sim can choose what the box reports.
class FirmwareControl {
public:
    virtual ~FirmwareControl() = default;
    virtual void setFirmware(const FirmwareSettings& settings) = 0;
    virtual FirmwareSettings firmware() const = 0;
};
