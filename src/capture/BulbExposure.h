#pragma once

#include "base/Clock.h"
#include "base/RunToken.h"

#include <QObject>

// A bulb exposure held for as long as the shutter is held: opened on press
// (1032), closed on release (1033). A release within the first second after
// the camera opened waits a second before closing, as the camera needs. A
// press while an exposure is open or closing is ignored, and every timer and
// completion carries its exposure's ticket, so a delayed close never cuts
// short a later exposure. Lives on the GUI thread.
class BulbExposure : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Opening, Open, Closing };
    Q_ENUM(State)

    static constexpr int kMinimumMs = 1000;

    // `clock` times the minimum hold.
    explicit BulbExposure(QObject* parent = nullptr, Clock& clock = Clock::system());

    State state() const { return m_state; }
    // The `needStopBulbLater` flag: the close must wait.
    bool needStopLater() const { return m_needStopLater; }

    // False when ignored (an exposure is already running).
    bool press();
    // False when there is nothing to close.
    bool release();

signals:
    void stateChanged(BulbExposure::State state);
    // The exposure is over (closed, or the camera refused to open it).
    void finished(bool ok);

private:
    void setState(State state);
    void close(RunToken::Ticket ticket);

    State m_state = State::Idle;
    bool m_needStopLater = false;
    RunToken m_token;
    Clock& m_clock;
};
