#pragma once

#include "base/Clock.h"
#include "base/RunToken.h"

#include <QObject>
#include <QStringList>

// A "time" exposure opened by one press and closed by the next: the camera's
// shutter is switched from its "time" entry to "bulb", the bulb exposure is
// opened (1032) and, on the next press, closed (1033) and the "time" entry
// restored. Every step starts from the previous one's completion, pauses are
// timers; one run token per exposure, so a completion of an earlier exposure
// changes nothing. Lives on the GUI thread.
class TimeExposure : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,
        Starting, // switching to bulb and opening; a press now is ignored
        Exposing, // timing: the next press ends it
        Ending,   // closing and restoring; a press now is ignored
    };
    Q_ENUM(State)

    // Pause between the camera's answer and the next step, as the camera
    // needs after a shutter change.
    static constexpr int kSettleMs = 300;

    // `clock` times the settle pauses.
    explicit TimeExposure(QObject* parent = nullptr, Clock& clock = Clock::system());

    State state() const { return m_state; }
    // The workspace's `timing` flag.
    bool timing() const { return m_state == State::Exposing || m_state == State::Ending; }

    // Starts from Idle, ends from Exposing; false when the press was ignored.
    bool press();

    // The "time" and "bulb" entries' numbers in a shutter-speed list: the
    // integer before the first space of the entry whose lower-case text ends
    // with "time" (or "bulb"); -1 when absent.
    struct Codes {
        long timeCode = -1;
        long bulbCode = -1;
    };
    static Codes codesIn(const QStringList& choices);
    Codes codes() const { return m_codes; }

signals:
    void stateChanged(TimeExposure::State state);
    // The exposure is open: show the stopwatch and the badge.
    void exposureStarted();
    // The exposure is closed: remove the badge.
    void exposureEnded();
    // A missing entry or a failed step; the shutter speed has been put back
    // when it had been changed.
    void failed();

private:
    void setState(State state);
    void start();
    void end();
    void restoreTime(RunToken::Ticket ticket, State after, bool fail);

    State m_state = State::Idle;
    Codes m_codes;
    RunToken m_token;
    Clock& m_clock;
};
