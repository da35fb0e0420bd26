#pragma once

#include "base/ThreadHop.h"

#include <QThreadPool>
#include <functional>
#include <utility>

// Where file work runs instead of the caller's (GUI) thread: copies, reads
// of cached files, picture decodes, EXIF reads. A few threads, so that a
// long copy does not hold up the pictures behind it. Work names values
// only, never the object that asked; its result goes back through a hop the
// caller took on its own thread, so an asker gone meanwhile drops it.
class StorageWorker {
public:
    explicit StorageWorker(int threads = 3);
    // Waits for the work under way; queued work that has not started is
    // dropped.
    ~StorageWorker();
    StorageWorker(const StorageWorker&) = delete;
    StorageWorker& operator=(const StorageWorker&) = delete;

    void start(std::function<void()> work);

    // `work` here, then `done` with its result through `back`.
    template <class Result>
    void run(std::function<Result()> work, ThreadHop back, std::function<void(Result)> done) {
        start([work = std::move(work), back = std::move(back), done = std::move(done)] {
            back.post([result = work(), done] { done(result); });
        });
    }

    // For benchmarks and tests: true once nothing is queued or running.
    bool waitForDone(int timeoutMs);

private:
    QThreadPool m_pool;
};
