/*
 * Checks the settings of a time-lapse job and converts between numbers and the texts that the box
 * and the user read. The functions keep no state. The wire format itself is left to
 * TimeLapseParameter; what it parses is copied here into Progress.
 */
#include "programs/TimeLapseRules.h"

#include "link/commands/TimeLapseParameter.h"

#include <algorithm>

namespace TimeLapseRules {

namespace {

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

void Settings::split(qint64 total, qint64& hours, qint64& minutes, qint64& seconds) {
    // A negative total counts as 0. 93784 splits into 26 h, 3 min and 4 s.
    total = std::max<qint64>(total, 0);
    hours = total / 3600;
    minutes = total / 60 % 60;
    seconds = total % 60;
}

std::optional<qint64> Progress::totalFrames() const {
    bool ok = false;
    // An empty or non-numeric total gives nothing, which callers treat as an unknown length.
    const qint64 frames = total.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(frames) : std::nullopt;
}

std::optional<Refusal> validate(const Settings& settings) {
    // The interval has to be positive even for a single frame, where no second frame follows.
    if (settings.frames < 1 || settings.frames > kMaxFrames || settings.intervalTotal() <= 0)
        return Refusal{QStringLiteral("TimeLapse Error Message"),
                       QStringLiteral("a time-lapse needs 1 to %1 frames and an interval "
                                      "longer than zero")
                           .arg(kMaxFrames)};
    return std::nullopt;
}

QString parameterText(const Settings& settings, qint64 afMode) {
    return TimeLapseParameter::text(settings.delayTotal(), settings.frames,
                                    settings.intervalTotal(), afMode);
}

QString clockText(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    // 93784 s gives "1d 02:03:04"; the hours wrap at 24 here, unlike in split().
    const qint64 days = seconds / 86400;
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(twoDigits(seconds / 3600 % 24), twoDigits(seconds / 60 % 60),
                                  twoDigits(seconds % 60));
    return days > 0 ? QStringLiteral("%1d %2").arg(days).arg(time) : time;
}

std::optional<Progress> parseProgress(const QString& reply) {
    const auto parsed = TimeLapseParameter::progress(reply);
    if (!parsed)
        return std::nullopt;
    return Progress{parsed->seconds, parsed->taken, parsed->total};
}

QString shotText(const Progress& progress) {
    // The total is shown as the box wrote it, even when totalFrames() cannot read it as a number.
    if (progress.total.isEmpty())
        return QStringLiteral("Shot %1").arg(progress.taken + 1);
    return QStringLiteral("Shot %1/%2").arg(progress.taken + 1).arg(progress.total);
}

} // namespace TimeLapseRules
