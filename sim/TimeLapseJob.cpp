/*
 * Turns a parameter string into a fixed schedule of frames and reports which have come due.
 * Nothing runs by itself: the caller passes in the time, and the count of frames taken moves only
 * in advance().
 */
#include "sim/TimeLapseJob.h"

#include <QHash>

namespace {

constexpr int kMaxFrames = 100000;
constexpr qint64 kMaxSeconds = 7 * 24 * 3600;

} // namespace

std::optional<TimeLapseJob> TimeLapseJob::fromParameter(const QString& text, qint64 nowMs) {
    QHash<QString, qint64> values;
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(u'=');
        if (!part.startsWith(QStringLiteral("--")) || equals < 0)
            return std::nullopt;
        bool ok = false;
        const qint64 value = part.mid(equals + 1).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // For "--frames=10" this stores 10 under "frames"; a repeated key keeps its last value.
        values.insert(part.mid(2, equals - 2), value);
    }
    // The order matters, as the values are fetched by position below. All four keys are required,
    // and others are ignored.
    const QString keys[] = {QStringLiteral("wait-event"), QStringLiteral("frames"),
                            QStringLiteral("interval"), QStringLiteral("af")};
    for (const QString& key : keys)
        if (!values.contains(key))
            return std::nullopt;
    TimeLapseJob job;
    job.m_startMs = nowMs;
    job.m_waitSeconds = values.value(keys[0]);
    // Capped before narrowing to int, so 5000000000 becomes 100001 and is rejected below instead
    // of wrapping.
    job.m_frames = int(std::min<qint64>(values.value(keys[1]), kMaxFrames + 1));
    job.m_intervalSeconds = values.value(keys[2]);
    job.m_af = int(values.value(keys[3]));
    if (job.m_waitSeconds < 0 || job.m_waitSeconds > kMaxSeconds || job.m_frames < 1 ||
        job.m_frames > kMaxFrames || job.m_intervalSeconds < 1 ||
        job.m_intervalSeconds > kMaxSeconds)
        return std::nullopt;
    return job;
}

qint64 TimeLapseJob::dueMs(int frame) const {
    // With a wait of 5 and an interval of 10, frame 2 is due 25 seconds after the start.
    return m_startMs + (m_waitSeconds + qint64(frame) * m_intervalSeconds) * 1000;
}

QList<qint64> TimeLapseJob::advance(qint64 nowMs) {
    QList<qint64> releases;
    // A late call returns every missed frame with its scheduled time, not the time of the call.
    while (m_taken < m_frames && dueMs(m_taken) <= nowMs) {
        releases << dueMs(m_taken);
        ++m_taken;
    }
    return releases;
}

QByteArray TimeLapseJob::progress(qint64 nowMs) const {
    const qint64 remainingMs = std::max<qint64>(0, dueMs(m_taken) - nowMs);
    // Rounds up to whole seconds, so 1 ms left still shows as 1.
    return QByteArray::number((remainingMs + 999) / 1000) + ',' + QByteArray::number(m_taken) +
           '/' + QByteArray::number(m_frames);
}
