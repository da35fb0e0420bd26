#pragma once

#include <QMutex>
#include <atomic>
#include <functional>

// Lets whoever started an exchange end it from any thread. The exchange
// ends at once with ZunoErrorCode::Cancelled: its connection is closed (the
// box sees the client go, whatever it was still sending or holding back),
// its sink is aborted and its completion runs as for any failure. An
// exchange cancelled while it still waits in the queue ends as soon as its
// turn comes, without connecting.
class ExchangeCancel {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

private:
    friend class ExchangeRunner;
    // The runner, on the link thread, while the exchange is under way;
    // `stop` may be called from any thread, at most once.
    void attach(std::function<void()> stop);
    void detach();

    mutable QMutex m_mutex;
    std::atomic<bool> m_cancelled{false};
    std::function<void()> m_stop;
};
