#pragma once

#include <QString>

// What a box reports about itself: its firmware version (1018) and its
// device version (1047; "3" takes the AD build).
struct FirmwareSettings {
    QString version = QStringLiteral("2.51");
    QString deviceVersion = QStringLiteral("2");
};
