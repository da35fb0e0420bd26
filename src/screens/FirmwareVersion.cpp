/*
 * Compares version strings as floats: strtof reads the leading number and gives 0 for text without
 * one.
 */
#include "FirmwareVersion.h"

#include <QByteArray>
#include <cstdlib>

float FirmwareVersion::number(const QString& version) {
    const QByteArray text = version.trimmed().toLatin1();
    return std::strtof(text.constData(), nullptr);
}

bool FirmwareVersion::isUpToDate(const QString& version) {
    return number(version) >= number(QString::fromLatin1(kLatest));
}
