#pragma once

#include <QString>

// The widget-free part of the launch sequence: what each run starts from.
// Nothing here talks to the box.
class LaunchSettings {
public:
    // Connection status 0, mode not settable, no mirror or rotation, no mode
    // monitor running, no stored download folder, first loading pending,
    // live view not shown.
    static void resetPerRunState();

    // Stores the box address, `address` or else the one derived from the
    // computer's own address, and forgets the camera identity of the
    // previous run.
    static void initSetting(const QString& address = QString());

    // Both of the above, with one flush of the preference file.
    static void startRun(const QString& address = QString());
};
