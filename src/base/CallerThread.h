#pragma once

#include <QPointer>
#include <functional>

class QObject;

// Hands work back to the thread that created it, later, through that
// thread's Qt event loop. When a context object (living on that thread) is
// given, the work is dropped once the context has been destroyed, so a
// completion that captures a closed screen never runs.
//
// A CallerThread is meant for one delivery: post() is called exactly once
// per instance (copies share the same delivery).
class CallerThread {
public:
    explicit CallerThread(const QObject* context = nullptr);

    // Safe to call from any thread.
    void post(std::function<void()> work) const;

private:
    // Lives on the caller's thread until the work has run there.
    QObject* m_receiver = nullptr;
    QPointer<const QObject> m_context;
    bool m_hasContext = false;
};
