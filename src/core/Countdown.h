#pragma once

#include <QObject>
#include <QTimer>

// Whole seconds counted down on a timer of the owner's thread: an integer,
// so ten steps are ten steps (a float that adds 0.1 can take eleven).
class Countdown : public QObject {
    Q_OBJECT
public:
    explicit Countdown(QObject* parent = nullptr);

    // Starts from `seconds`; a running count starts over. Tests shorten the
    // step; the application keeps one second.
    void start(int seconds);
    void stop();
    void setStepMs(int stepMs) { m_timer.setInterval(stepMs); }

    bool isRunning() const { return m_timer.isActive(); }
    int remaining() const { return m_remaining; }
    int total() const { return m_total; }
    // 0 at the start, 1 at the end.
    double fraction() const { return m_total > 0 ? double(m_total - m_remaining) / m_total : 1.0; }

Q_SIGNALS:
    void ticked(int remaining);
    void finished();

private:
    void step();

    QTimer m_timer;
    int m_remaining = 0;
    int m_total = 0;
};
