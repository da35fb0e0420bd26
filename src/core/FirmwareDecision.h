#pragma once

#include <QString>
#include <optional>

// The two firmware builds the application carries; the box's device version
// says which one it takes.
enum class FirmwareBuild { Standard, AD };

// Which steps an update takes, from the versions the box reports.
class FirmwareDecision {
public:
    FirmwareDecision() = delete;

    static constexpr double kDeviceVersionFrom = 2.49;
    static constexpr double kUncheckedUpTo = 1.4;
    static constexpr int kStandardCountdownSeconds = 150;
    static constexpr int kAdCountdownSeconds = 300;

    enum class FirstStep {
        UploadUnchecked,  // up to 1.4: the image alone, the box knows no MD5 check
        CheckStandard,    // above 1.4 and below 2.49: MD5 check, standard image
        AskDeviceVersion, // 2.49 and above: the device version picks the build
    };

    // The version is read as a single-precision number and widened to double
    // before the comparison, so "2.49" asks for the device version and "1.4"
    // goes without a check.
    static FirstStep firstStep(const QString& boxVersion);
    // "1" or "2": the standard build; "3": the AD build, each with at most a
    // line end after it. Anything else ("33", "3abc", " 3", empty): no build
    // fits, since a wrong build can leave a box that no longer starts.
    static std::optional<FirmwareBuild> buildForDevice(const QString& deviceVersion);
    static int countdownSeconds(FirmwareBuild build);
    // The box answered the MD5 check with this text and no error. The check's
    // reply is the box's word on the file: "OK" (or nothing) accepts it, any
    // other text is the box saying what is wrong.
    static bool md5CheckAccepted(const QString& replyText);
    static QString buildName(FirmwareBuild build); // "Firmware" / "Firmware_AD"
};
