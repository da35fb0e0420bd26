/*
 * Turns the box's version texts and MD5 reply into the choices an update makes; each function
 * depends on its argument alone.
 */
#include "core/FirmwareDecision.h"

#include "core/FirmwareVersion.h"

FirmwareDecision::FirstStep FirmwareDecision::firstStep(const QString& boxVersion) {
    // As a float, 1.4 is about 1.39999998 and 2.49 about 2.49000001, so after widening both land
    // on the inclusive side of their double limits.
    const double v = double(FirmwareVersion::number(boxVersion));
    if (v >= kDeviceVersionFrom)
        return FirstStep::AskDeviceVersion;
    if (v <= kUncheckedUpTo)
        return FirstStep::UploadUnchecked;
    return FirstStep::CheckStandard;
}

std::optional<FirmwareBuild> FirmwareDecision::buildForDevice(const QString& deviceVersion) {
    const QString text = FirmwareVersion::withoutLineEnd(deviceVersion);
    if (text == u"1" || text == u"2")
        return FirmwareBuild::Standard;
    if (text == u"3")
        return FirmwareBuild::AD;
    return std::nullopt;
}

int FirmwareDecision::countdownSeconds(FirmwareBuild build) {
    return build == FirmwareBuild::AD ? kAdCountdownSeconds : kStandardCountdownSeconds;
}

bool FirmwareDecision::md5CheckAccepted(const QString& replyText) {
    // "ok" with a line end is accepted too, and a reply of blanks alone counts as empty.
    const QString text = replyText.trimmed();
    return text.isEmpty() || text.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
}

QString FirmwareDecision::buildName(FirmwareBuild build) {
    return build == FirmwareBuild::AD ? QStringLiteral("Firmware_AD") : QStringLiteral("Firmware");
}
