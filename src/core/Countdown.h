#pragma once

#include "base/Clock.h"
#include "base/RunToken.h"

#include <QObject>

// Whole seconds counted down on waits of `clock` on the owner's thread: an
// integer, so ten steps are ten steps (a float that adds 0.1 can take eleven).
class Countdown : public QObject {
    Q_OBJECT
public:
    explicit Countdown(QObject* parent = nullptr, Clock& clock = Clock::system());

    // Starts from `seconds`; a running count starts over. Tests shorten the
    // step; the application keeps one second.
    void start(int seconds);
    void stop();
    void setStepMs(int stepMs) { m_stepMs = stepMs; }

    bool isRunning() const { return m_running; }
    int remaining() const { return m_remaining; }
    int total() const { return m_total; }
    // 0 at the start, 1 at the end.
    double fraction() const { return m_total > 0 ? double(m_total - m_remaining) / m_total : 1.0; }

Q_SIGNALS:
    void ticked(int remaining);
    void finished();

private:
    void waitForStep(RunToken::Ticket ticket);
    void step();

    Clock& m_clock;
    RunToken m_token; // a stopped or restarted count's pending step does nothing
    int m_stepMs = 1000;
    bool m_running = false;
    int m_remaining = 0;
    int m_total = 0;
};
