/*
 * Works out the shooting flags from one poll answer, starting from a copy of the previous flags.
 * An unknown drive mode keeps the old isContinuous, while isTime and the burst label are worked
 * out afresh.
 */
#include "core/ModeFlags.h"

ModeFlags ModeFlags::derive(const ModelProperty& mode, const ModeFlags& previous, bool timing,
                            bool videoRecording, bool isNikon, const QString& cameraModel) {
    const QString unknown = ModelProperty::Unknown;
    const QString speed = mode.shutterspeed();
    const QString program = mode.expprogram();
    const QString drive = mode.drivemode();

    ModeFlags flags = previous;
    // A request for this poll only, so the previous one must not be repeated.
    flags.shutterButtonImage.clear();

    flags.isTime = speed.toLower().endsWith(QLatin1String("time")) || timing;

    if (timing) {
        flags.isBulb = false;
    } else {
        // The speed decides first and the program may still add bulb: speed "30" clears the flag,
        // then program "Bulb" sets it.
        if (speed != unknown)
            flags.isBulb = speed == QLatin1String("bulb");
        if (!flags.isBulb && program != unknown)
            flags.isBulb = program == QLatin1String("Bulb");
        if (!flags.isBulb && isNikon)
            flags.isBulb = speed.endsWith(QLatin1String("65535")) ||
                           speed.toLower().endsWith(QLatin1String("bulb"));
    }

    if (drive != unknown)
        flags.isContinuous = drive.startsWith(QLatin1String("Continuous")) ||
                             drive.startsWith(QLatin1String("Burst")) ||
                             drive.toLower().contains(QLatin1String("continuous"));

    // Canon only; the poll leaves the movie state of an EOS 7D alone.
    if (!isNikon && !cameraModel.contains(QLatin1String("EOS 7D"))) {
        // During a recording the image stays empty, which leaves the button as it is.
        if (program == QLatin1String("Movie")) {
            flags.isMovie = true;
            if (!videoRecording)
                flags.shutterButtonImage = QString::fromLatin1(kRecordImage);
        } else {
            flags.isMovie = false;
            flags.shutterButtonImage = QString::fromLatin1(kTriggerImage);
        }
    }

    flags.showsBurstLabel = isNikon && flags.isContinuous;
    return flags;
}
