#pragma once

#include <QPointer>

#include <functional>
#include <memory>

class QObject;

// The one way work crosses to another thread: a ThreadHop names the thread the
// work is to run on and, optionally, a context object there; post() queues the
// work through that thread's event loop, and the work is dropped when the
// context has been destroyed by the time it would run. The guard is read on the
// target thread only, so a context destroyed there while another thread posts
// is safe to name.
//
// A ThreadHop is cheap to copy (copies share one receiver) and post() may be
// called from any thread, any number of times.
class ThreadHop {
public:
    // Work runs on the calling thread; `context`, if given, lives on it.
    static ThreadHop toCurrentThread(const QObject* context = nullptr);
    // Work runs on the GUI thread; `context`, if given, is a GUI-thread object.
    static ThreadHop toGuiThread(const QObject* context = nullptr);
    // Work runs on the thread `context` lives on. Call while `context` exists.
    static ThreadHop toThreadOf(const QObject* context);

    void post(std::function<void()> work) const;

    // Shorthands for a single hop.
    static void postToGui(const QObject* context, std::function<void()> work) {
        toGuiThread(context).post(std::move(work));
    }
    static void postTo(const QObject* context, std::function<void()> work) {
        toThreadOf(context).post(std::move(work));
    }

private:
    ThreadHop(std::shared_ptr<QObject> receiver, const QObject* context);

    // Lives on the target thread; queued work is delivered through it. Null
    // without an application (no event loop: work runs at once).
    std::shared_ptr<QObject> m_receiver;
    QPointer<const QObject> m_context;
    bool m_guarded = false;
};
