/*
 * Builds the parameter text that describes a time-lapse job and reads the progress reply back into
 * numbers.
 */
#include "link/commands/TimeLapseParameter.h"

#include "wire/NumberText.h"

#include <QStringList>

QString TimeLapseParameter::text(qint64 delaySeconds, qint64 frames, qint64 intervalSeconds,
                                 qint64 afMode) {
    // Chained arg() calls are fine here because an inserted number cannot form a new %n marker.
    return QStringLiteral("--wait-event=%1 --frames=%2 --interval=%3 --af=%4")
        .arg(delaySeconds)
        .arg(frames)
        .arg(intervalSeconds)
        .arg(afMode);
}

std::optional<TimeLapseParameter::Progress> TimeLapseParameter::progress(const QString& reply) {
    const QStringList fields = reply.split(u',');
    if (fields.size() < 2)
        return std::nullopt;
    Progress progress;
    progress.seconds = NumberText::integerValue(fields[0]);
    const qsizetype slash = fields[1].indexOf(u'/');
    // For "12,3/100" this field is "3/100", so the count relies on the number reader stopping at
    // the slash.
    progress.taken = NumberText::integerValue(fields[1]);
    // The total is a text; a line end after it is not part of it.
    progress.total = slash < 0 ? QString() : fields[1].mid(slash + 1).trimmed();
    return progress;
}
