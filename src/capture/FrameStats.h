#pragma once

#include <QList>
#include <QtGlobal>

// Frames per second over the last second and the age of each frame when it
// was painted (from its request to the paint), for the live-view readout and
// the display benchmark. Times are monotonic milliseconds given by the caller.
class FrameStats {
public:
    // A frame was painted at `nowMs`; it was requested at `requestedMs`.
    void framePainted(qint64 nowMs, qint64 requestedMs);
    void reset();

    // Frames painted in the second before `nowMs`.
    double framesPerSecond(qint64 nowMs) const;
    // The age of the last painted frame; -1 before the first.
    qint64 lastAgeMs() const { return m_lastAge; }
    // Over every frame since the last reset; 0 without frames.
    qint64 agePercentileMs(double fraction) const;
    int frameCount() const { return int(m_ages.size()); }

private:
    QList<qint64> m_paintTimes; // the last second's
    QList<qint64> m_ages;
    qint64 m_lastAge = -1;
};
