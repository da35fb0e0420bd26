#pragma once

#include <QString>
#include <optional>

// The texts of a box-run time-lapse job: the job's parameter and the box's
// progress reply "seconds,a/b" (a frames taken of b).
class TimeLapseParameter {
public:
    // Delay before the first frame and interval in whole seconds; `afMode`
    // is the stored autofocus preference.
    static QString text(qint64 delaySeconds, qint64 frames, qint64 intervalSeconds, qint64 afMode);

    struct Progress {
        qint64 seconds = 0;
        qint64 taken = 0;
        QString total;
    };
    // Nothing when the reply has fewer than two fields: no job runs.
    static std::optional<Progress> progress(const QString& reply);
};
