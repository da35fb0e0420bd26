#pragma once

#include "base/Clock.h"
#include "base/RunToken.h"

#include <QObject>
#include <QStringList>

class CaptureIntake;

// The box tells of a new picture only in the reply to a later request. With
// live view off the next request would be the mode poll, seconds away, so
// after a capture ends the poller asks for the event list on a short timer
// until a while has passed with nothing new; then the mode poll alone is
// left. One fetch at a time: the next waits for the intake to be done with
// the last (or with a fetch the event flag started) and then a period more.
// Lives on the GUI thread, beside the intake.
class EventPoller : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 250;
    static constexpr int kQuietLimitMs = 10000;

    // `clock` times the periods and the quiet limit.
    explicit EventPoller(CaptureIntake& intake, QObject* parent = nullptr,
                         Clock& clock = Clock::system());

    // A release, or the end of a bulb, a time exposure or a burst: polls from
    // now on, until kQuietLimitMs have passed since this or the last new file.
    void captureEnded();
    void stop();
    bool isPolling() const { return m_polling; }
    // Fetches this poller started.
    quint64 fetchesStarted() const { return m_fetches; }
    void setIntervalMs(int ms) { m_intervalMs = ms; }

signals:
    void pollingChanged(bool polling);

private:
    void schedule();
    void tick(RunToken::Ticket ticket);
    void intakeFinished(const QStringList& taken);
    void setPolling(bool polling);

    CaptureIntake& m_intake;
    Clock& m_clock;
    RunToken m_token;
    int m_intervalMs = kIntervalMs;
    qint64 m_quietUntilMs = 0;
    bool m_polling = false;
    // A tick found the intake busy or started a fetch: the next period
    // starts when the intake is done.
    bool m_waitingForIntake = false;
    quint64 m_fetches = 0;
};
