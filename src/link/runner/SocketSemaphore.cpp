#include "link/runner/SocketSemaphore.h"

#include "base/ThreadHop.h"
#include "link/runner/ExchangeRunner.h"

#include <QCoreApplication>
#include <QThread>

SocketSemaphore* SocketSemaphore::sharedInstance() {
    // Never deleted: the link thread is stopped when the application object
    // goes away, and late callers still find a valid (idle) queue.
    static SocketSemaphore* instance = new SocketSemaphore;
    return instance;
}

SocketSemaphore::SocketSemaphore() {
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("zuno-link"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    m_thread->start();
    if (QCoreApplication::instance())
        qAddPostRoutine(&SocketSemaphore::shutDown);
}

void SocketSemaphore::shutDown() {
    SocketSemaphore* self = sharedInstance();
    {
        QMutexLocker lock(&self->m_mutex);
        self->m_queue.clear();
    }
    self->m_thread->quit();
    self->m_thread->wait();
}

void SocketSemaphore::enqueue(Exchange exchange) {
    QMutexLocker lock(&m_mutex);
    m_queue.push_back(std::move(exchange));
    if (m_busy)
        return;
    m_busy = true;
    // One hop made once: a fresh one would make a receiver per exchange.
    if (!m_toLink)
        m_toLink = ThreadHop::toThreadOf(m_worker);
    m_toLink->post([this] { serveNext(); });
}

int SocketSemaphore::pendingCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_queue.size()) + (m_inFlight ? 1 : 0);
}

void SocketSemaphore::serveNext() {
    {
        QMutexLocker lock(&m_mutex);
        if (m_queue.empty()) {
            m_busy = false;
            return;
        }
        m_current = std::move(m_queue.front());
        m_queue.pop_front();
        m_inFlight = true;
    }
    if (const int limit = m_silenceLimitMs.load(); limit > 0)
        m_current.silenceTimeoutMs = limit;
    if (!m_runner) {
        m_runner = new ExchangeRunner(m_worker);
        connect(m_runner, &ExchangeRunner::finished, m_worker, [this] { onRunnerFinished(); });
    }
    m_starting = true;
    m_runner->start(m_current);
    m_starting = false;
}

void SocketSemaphore::onRunnerFinished() {
    ExchangeOutcome outcome = m_runner->takeOutcome();
    {
        QMutexLocker lock(&m_mutex);
        m_inFlight = false;
    }
    deliver(m_current, std::move(outcome));
    semaphoreSignal();
}

void SocketSemaphore::deliver(Exchange& exchange, ExchangeOutcome outcome) {
    RawCompletion completion = std::move(exchange.completion);
    const Delivery delivery = exchange.delivery;
    exchange = Exchange{};
    if (!completion)
        return;
    // Every 2004 completes on the GUI thread, whatever the command asked: the
    // box could not say what happened, and its callers (the mode poll above
    // all) answer it by re-detecting the camera, which drives the connection
    // state and the panels that live there.
    const bool onGui = delivery == Delivery::GuiThread ||
                       (outcome.error && outcome.error->code == ZunoErrorCode::BoxUnknownError);
    if (onGui) {
        ThreadHop::postToGui(
            nullptr, [completion = std::move(completion), outcome = std::move(outcome)]() mutable {
                completion(std::move(outcome.body), std::move(outcome.error));
            });
        return;
    }
    completion(std::move(outcome.body), std::move(outcome.error));
}

void SocketSemaphore::semaphoreSignal() {
    // The next exchange starts from the event that ended this one, which
    // saves a trip through the event loop. One that ended while it was still
    // starting (a refused connection) is followed through the event loop, so
    // a long chain of those does not grow the stack.
    if (!m_starting) {
        serveNext();
        return;
    }
    // m_toLink was made by the enqueue that started this chain.
    m_toLink->post([this] { serveNext(); });
}
