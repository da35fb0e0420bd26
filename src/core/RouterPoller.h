#pragma once

#include "base/RunToken.h"
#include "link/ZunoError.h"
#include "link/records/RouterModel.h"

#include <QList>
#include <QObject>
#include <QTimer>

// The network screen's poll: while the "use a network" preference is on and
// the poll is not locked, ask the box for its networks 2 s after each answer.
// Locking stops the timer and makes a reply still on its way change nothing.
// Lives on the GUI thread; signals come there.
class RouterPoller : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 2000;

    explicit RouterPoller(QObject* parent = nullptr);

    // addTimer: cancel any pending poll and, when the preference is on and
    // not locked, poll once after the interval.
    void addTimer();
    // lockGetRouters / unlockGetRouters.
    void lockGetRouters();
    void unlockGetRouters();
    // Stops the timer without locking (the restart is near).
    void cancelTimer();

    bool isLocked() const { return m_locked; }
    bool isPending() const { return m_timer.isActive(); }
    void setIntervalMs(int ms) { m_timer.setInterval(ms); }

Q_SIGNALS:
    void listed(const QList<RouterModel>& networks);
    void pollFailed(const ZunoError& error);

private:
    void poll();

    QTimer m_timer;
    RunToken m_run;
    bool m_locked = false;
};
