#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The firmware files the application carries: "Firmware" and "Firmware_AD",
// each of type "bin" (the image) and "md5" (its MD5 file), packaged as Qt
// resources under ":/firmware/".
class FirmwareFile {
public:
    FirmwareFile() = delete;

    // The whole file "name.type", or nothing when it is not packaged.
    static std::optional<QByteArray> load(const QString& name, const QString& type);
};
