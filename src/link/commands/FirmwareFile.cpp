/*
 * Reads a packaged firmware file whole from the application's Qt resources.
 */
#include "link/commands/FirmwareFile.h"

#include <QFile>

std::optional<QByteArray> FirmwareFile::load(const QString& name, const QString& type) {
    // "Firmware" and "md5" give ":/firmware/Firmware.md5".
    QFile file(QStringLiteral(":/firmware/%1.%2").arg(name, type));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
