#include "link/runner/ExchangeCancel.h"

#include <QMutexLocker>

void ExchangeCancel::cancel() {
    std::function<void()> stop;
    {
        QMutexLocker lock(&m_mutex);
        if (m_cancelled.exchange(true))
            return;
        stop = std::move(m_stop);
        m_stop = nullptr;
    }
    if (stop)
        stop();
}

void ExchangeCancel::attach(std::function<void()> stop) {
    {
        QMutexLocker lock(&m_mutex);
        if (!m_cancelled.load()) {
            m_stop = std::move(stop);
            return;
        }
    }
    // Cancelled since the runner looked: nothing else would stop it.
    stop();
}

void ExchangeCancel::detach() {
    QMutexLocker lock(&m_mutex);
    m_stop = nullptr;
}
