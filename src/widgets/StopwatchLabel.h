#pragma once

#include <QLabel>
#include <QTimer>

#include <functional>

// A label that counts up from zero: "mm:ss" below one hour, "hh:mm:ss" from
// one hour on. Time comes from a clock function (milliseconds, monotonic) that
// tests can replace; a timer refreshes the text while it runs.
class StopwatchLabel : public QLabel {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;

    explicit StopwatchLabel(QWidget* parent = nullptr);

    void setClock(Clock clock);

    void start();
    void stop();
    // Back to zero; keeps running when it was running.
    void reset();

    bool isRunning() const { return m_running; }
    qint64 elapsedMs() const;
    // Re-reads the clock and sets the text now.
    void refresh();

    static QString format(qint64 elapsedMs);

private:
    Clock m_clock;
    QTimer m_timer;
    bool m_running = false;
    qint64 m_startedAt = 0;
    qint64 m_accumulated = 0;
};
