/*
 * Keeps paint times for the frame rate and request-to-paint ages for the percentiles, both fed by
 * framePainted().
 */
#include "capture/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kWindowMs = 1000;
// The benchmark counts thousands of frames; a readout left on for hours
// keeps only the recent ones.
constexpr qsizetype kMaxAges = 10000;
} // namespace

void FrameStats::framePainted(qint64 nowMs, qint64 requestedMs) {
    m_paintTimes.append(nowMs);
    // Only the front is tested, so times must not run backwards. At 5000, entries up to 4000 go.
    while (!m_paintTimes.isEmpty() && m_paintTimes.first() <= nowMs - kWindowMs)
        m_paintTimes.removeFirst();
    m_lastAge = std::max<qint64>(0, nowMs - requestedMs);
    // Dropping half at once spares a shift on every frame.
    if (m_ages.size() >= kMaxAges)
        m_ages.remove(0, kMaxAges / 2);
    m_ages.append(m_lastAge);
}

void FrameStats::reset() {
    m_paintTimes.clear();
    m_ages.clear();
    m_lastAge = -1;
}

double FrameStats::framesPerSecond(qint64 nowMs) const {
    // Counted afresh, so the rate falls to 0 once painting stops.
    const auto recent = std::count_if(m_paintTimes.begin(), m_paintTimes.end(),
                                      [&](qint64 t) { return t > nowMs - kWindowMs; });
    return double(recent) * 1000.0 / double(kWindowMs);
}

qint64 FrameStats::agePercentileMs(double fraction) const {
    if (m_ages.isEmpty())
        return 0;
    QList<qint64> sorted = m_ages;
    std::sort(sorted.begin(), sorted.end());
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // Nearest rank: 0.5 of 10 ages gives index 4, the fifth smallest. Fraction 0 gives -1, clamped
    // to 0.
    const auto index = qsizetype(std::ceil(clamped * double(sorted.size()))) - 1;
    return sorted[std::clamp<qsizetype>(index, 0, sorted.size() - 1)];
}
