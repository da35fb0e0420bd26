#pragma once

#include "sim/FirmwareSettings.h"
#include "sim/SimReply.h"

#include <QByteArray>
#include <optional>

// The box's firmware: the versions it reports, the MD5 file it was given and
// the check of the image against it. Works without a camera.
class FirmwareState {
public:
    // The version a box reports after it has taken an image.
    static constexpr const char* kInstalledVersion = "2.600";

    FirmwareSettings settings() const { return m_settings; }
    void setSettings(const FirmwareSettings& settings);

    SimReply version() const;       // 1018
    SimReply deviceVersion() const; // 1047
    // 1029: an MD5 file, "<32 hex digits>[  <image file name>]".
    SimReply md5Check(const QByteArray& content);
    // 1019: the image, checked against the MD5 file sent before.
    SimReply upload(const QByteArray& content);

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
};
