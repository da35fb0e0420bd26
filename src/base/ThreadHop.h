#pragma once

#include "base/RunToken.h"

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

    // The one guarded form of a completion: take the hop on the sender's
    // thread before the request goes out, and hand the request
    // `hop.relay(handler)`. Whatever thread calls the completion, and however
    // late, its arguments are posted through this hop and `handler` runs with
    // them there, only while the context lives. A guard built inside the
    // completion instead would be read from an object that may be gone.
    template <class Handler> auto relay(Handler handler) const {
        return [hop = *this, handler = std::move(handler)](auto... args) {
            hop.post(
                [handler, ... args = std::move(args)]() mutable { handler(std::move(args)...); });
        };
    }
    // The same, and `handler` runs only while `ticket` is current: the reply
    // of an overtaken or cancelled run changes nothing.
    template <class Handler> auto relay(const RunToken::Ticket& ticket, Handler handler) const {
        return relay([ticket, handler = std::move(handler)](auto&&... args) mutable {
            if (ticket.isCurrent())
                handler(std::forward<decltype(args)>(args)...);
        });
    }

    // Shorthands for a single hop, for work that is not a completion. Built
    // where they are called: never call them from a completion.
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
