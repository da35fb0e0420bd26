#pragma once

#include "base/ThreadHop.h"
#include "link/runner/Exchange.h"

#include <QMutex>
#include <QObject>
#include <atomic>
#include <deque>
#include <optional>

class QThread;
class ExchangeRunner;

// The request gate: a first-in, first-out queue of exchanges served one at a
// time by the link thread, so the box (which serves one connection at a time)
// is never asked twice at once. Starting an exchange never blocks the caller,
// and an exchange started from inside a completion simply queues.
class SocketSemaphore : public QObject {
    Q_OBJECT
public:
    static SocketSemaphore* sharedInstance();

    // Queues the exchange; returns at once.
    void enqueue(Exchange exchange);

    // Exchanges waiting or in flight.
    int pendingCount() const;

    // The thread every box connection lives on.
    QThread* linkThread() const { return m_thread; }

    // Replaces every exchange's own silence limit (0: each keeps its own), so
    // a test of a silent box need not wait out the real 30 s or more.
    // zuno-cli takes it from ZUNO_LINK_SILENCE_MS.
    void setSilenceLimitMs(int ms) { m_silenceLimitMs.store(ms); }
    int silenceLimitMs() const { return m_silenceLimitMs.load(); }

private:
    SocketSemaphore();
    void serveNext();
    void onRunnerFinished();
    void semaphoreSignal();
    void deliver(Exchange& exchange, ExchangeOutcome outcome);
    static void shutDown();

    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;       // lives on the link thread
    std::optional<ThreadHop> m_toLink; // made on first use, under m_mutex
    mutable QMutex m_mutex;
    std::deque<Exchange> m_queue;
    bool m_busy = false;
    bool m_inFlight = false;
    bool m_starting = false; // link thread only: inside the runner's start()
    std::atomic<int> m_silenceLimitMs{0};
    Exchange m_current;
    ExchangeRunner* m_runner = nullptr; // made on the link thread, serves every exchange
};
