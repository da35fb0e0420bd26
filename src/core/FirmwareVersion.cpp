/*
 * Compares versions as numbers, not as text, so "2.6" equals "2.600".
 */
#include "core/FirmwareVersion.h"

#include "wire/NumberText.h"

float FirmwareVersion::number(const QString& version) {
    return NumberText::floatValue(version);
}

bool FirmwareVersion::isUpToDate(const QString& version) {
    return number(version) >= number(QString::fromLatin1(kLatest));
}
