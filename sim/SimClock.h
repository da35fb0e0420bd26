#pragma once

#include <QElapsedTimer>
#include <QMutex>

// The box's own clock. Runs in real time unless a test takes it over; then it
// moves only when advanced, so time-dependent behaviour is deterministic.
// Services read it when a request arrives and bring their state up to date.
class SimClock {
public:
    SimClock() { m_elapsed.start(); }

    qint64 nowMs() const {
        QMutexLocker lock(&m_mutex);
        return m_manual ? m_manualNow : m_offset + m_elapsed.elapsed();
    }

    // Stops real time at the current instant; advance() moves it.
    void setManual(bool manual) {
        QMutexLocker lock(&m_mutex);
        if (manual == m_manual)
            return;
        if (manual) {
            m_manualNow = m_offset + m_elapsed.elapsed();
        } else {
            m_offset = m_manualNow;
            m_elapsed.restart();
        }
        m_manual = manual;
    }

    void advance(qint64 ms) {
        QMutexLocker lock(&m_mutex);
        if (m_manual)
            m_manualNow += ms;
        else
            m_offset += ms;
    }

private:
    mutable QMutex m_mutex;
    QElapsedTimer m_elapsed;
    bool m_manual = false;
    qint64 m_manualNow = 0;
    qint64 m_offset = 0;
};
