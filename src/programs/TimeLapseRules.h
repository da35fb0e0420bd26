#pragma once

#include <QString>
#include <optional>

// The value rules of a time-lapse job, free of the link and of widgets: the
// job's settings and their check, the parameter text the box takes, and the
// progress the box reports.
namespace TimeLapseRules {

// The box refuses a job of more frames (docs/box-protocol.md).
inline constexpr qint64 kMaxFrames = 100000;

struct Settings {
    qint64 frames = 1;
    qint64 delayHours = 0, delayMinutes = 0, delaySeconds = 0;
    qint64 intervalHours = 0, intervalMinutes = 0, intervalSeconds = 0;

    qint64 delayTotal() const { return delayHours * 3600 + delayMinutes * 60 + delaySeconds; }
    qint64 intervalTotal() const {
        return intervalHours * 3600 + intervalMinutes * 60 + intervalSeconds;
    }
    // The h/m/s split of a number of seconds (hours may exceed 23).
    static void split(qint64 total, qint64& hours, qint64& minutes, qint64& seconds);
};

// Why a start was refused; nothing was sent. `key` is the text key for
// the user, `description` a plain English line for logs and the CLI.
struct Refusal {
    QString key;
    QString description;
};

// One progress reply of the box: seconds until the next frame, frames
// taken, and the total as the box wrote it (empty when it wrote no "/").
struct Progress {
    qint64 secondsToNext = 0;
    qint64 taken = 0;
    QString total;
    std::optional<qint64> totalFrames() const;
};

std::optional<Refusal> validate(const Settings& settings);
QString parameterText(const Settings& settings, qint64 afMode);
// "HH:mm:ss" below a day, "1d 02:03:04" from a day on.
QString clockText(qint64 seconds);
// Nothing when the reply has fewer than two comma-separated fields.
std::optional<Progress> parseProgress(const QString& reply);
// "Shot 4/50" (a + 1 of b); "Shot 4" when the box gave no total.
QString shotText(const Progress& progress);

} // namespace TimeLapseRules
