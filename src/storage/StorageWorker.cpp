/*
 * Hands work to a thread pool that starts queued items as threads come free; waitForDone() returns
 * false when the timeout passes first.
 */
#include "storage/StorageWorker.h"

StorageWorker::StorageWorker(int threads) {
    m_pool.setMaxThreadCount(threads);
    m_pool.setObjectName(QStringLiteral("zuno-storage"));
}

StorageWorker::~StorageWorker() {
    m_pool.clear();
    m_pool.waitForDone();
}

void StorageWorker::start(std::function<void()> work) {
    m_pool.start(std::move(work));
}

bool StorageWorker::waitForDone(int timeoutMs) {
    return m_pool.waitForDone(timeoutMs);
}
