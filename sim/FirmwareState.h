#pragma once

#include "sim/FirmwareSettings.h"
#include "sim/SimReply.h"

#include <QByteArray>
#include <optional>

// The box's firmware: the versions it reports, the MD5 file it was given and
// the check of the image against it. Works without a camera. An accepted image
// is installed by a restart: the box reports the new version only once the
// restart is over on its clock (kRestartMs, or kAdRestartMs for the AD
// build), a little inside the application's countdown of 150 or 300 s.
class FirmwareState {
public:
    // The version a box reports after it has taken an image.
    static constexpr const char* kInstalledVersion = "2.600";
    static constexpr qint64 kRestartMs = 120000;
    static constexpr qint64 kAdRestartMs = 240000;

    FirmwareSettings settings() const { return m_settings; }
    void setSettings(const FirmwareSettings& settings);

    SimReply version(qint64 nowMs); // 1018
    SimReply deviceVersion() const; // 1047
    // 1029: an MD5 file, "<32 hex digits>[  <image file name>]".
    SimReply md5Check(const QByteArray& content);
    // 1019: the image, checked against the MD5 file sent before.
    SimReply upload(const QByteArray& content, qint64 nowMs);

private:
    struct Expected {
        QByteArray digest; // lower-case hex
        bool adBuild = false;
    };
    // Boxes up to 1.4 know no MD5 check and take the image as it comes.
    bool takesUncheckedImages() const;
    bool wantsAdBuild() const;

    FirmwareSettings m_settings;
    std::optional<Expected> m_expected;
    // While the box restarts after taking an image (until `untilMs`) it
    // still reports the version it had; m_settings already holds the new one.
    struct Restart {
        QString oldVersion;
        qint64 untilMs = 0;
    };
    std::optional<Restart> m_restart;
};
