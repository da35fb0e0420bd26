#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class Clock;

// What the mode monitor and its loop share across threads.
struct ModeMonitorControl {
    std::atomic<bool> needBreakMonitor{false};
    std::atomic<bool> modeMonitorPause{false};
    std::atomic<bool> pollAtNextTick{false}; // the next unpaused tick polls
    std::atomic<quint64> ticks{0};           // ticks run so far
    std::atomic<quint64> pollsSent{0};       // polls started so far
    std::atomic<quint64> lastPollTick{0};    // the tick (1-based) of the last poll
};

// The mode poll loop: lives on the monitor's own thread and ticks on a wait of
// `clock` there, polling on the first tick and then every fourth.
class ModeMonitorLoop : public QObject {
    Q_OBJECT
public:
    ModeMonitorLoop(std::shared_ptr<ModeMonitorControl> control, int tickMs, Clock& clock,
                    std::function<void()> poll);

    // Starts ticking; call on the loop's thread.
    void run();

Q_SIGNALS:
    // needBreakMonitor was found set after a tick.
    void finished();

private:
    void tick();

    std::shared_ptr<ModeMonitorControl> m_control;
    std::function<void()> m_poll;
    const int m_tickMs;
    Clock& m_clock;
    float m_countdown = 0;
};
