#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A time-lapse job the box runs by itself on its own clock: a delay, then a
// number of frames at a fixed interval. The state is brought up to date from
// the clock whenever it is looked at.
class TimeLapseJob {
public:
    // Nothing when the parameter text ("--wait-event=S --frames=N
    // --interval=S --af=A") is not a valid job.
    static std::optional<TimeLapseJob> fromParameter(const QString& text, qint64 nowMs);

    // Takes the frames due by `nowMs`; returns the box clock time of each
    // new frame's release.
    QList<qint64> advance(qint64 nowMs);
    bool finished() const { return m_taken >= m_frames; }
    // "seconds,a/b": seconds until the next frame, a taken of b.
    QByteArray progress(qint64 nowMs) const;

    int frames() const { return m_frames; }
    int taken() const { return m_taken; }

private:
    qint64 dueMs(int frame) const;

    qint64 m_startMs = 0;
    qint64 m_waitSeconds = 0;
    qint64 m_intervalSeconds = 0;
    int m_frames = 0;
    int m_af = 0;
    int m_taken = 0;
};
