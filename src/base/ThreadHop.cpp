#include "base/ThreadHop.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace {
// A receiver of our own on `thread`, deleted there once no hop refers to it.
std::shared_ptr<QObject> receiverOn(QThread* thread) {
    auto* receiver = new QObject;
    // Pushing from the current thread to another is the direction Qt allows.
    if (thread && thread != QThread::currentThread())
        receiver->moveToThread(thread);
    return std::shared_ptr<QObject>(receiver, [](QObject* object) {
        // No queued work refers to the receiver any more (each holds it), so
        // it may go at once where nothing else can reach it: on its own
        // thread, or when that thread has ended (a deleteLater posted there
        // would never run). Otherwise its thread deletes it. The last hop may
        // also go with a completion destroyed at exit, after the application
        // (and with it the event loops) is gone: posting then can block, so
        // a receiver on a live thread is then left to the ending process.
        QThread* home = object->thread();
        if (home == QThread::currentThread() || !home || !home->isRunning())
            delete object;
        else if (QCoreApplication::instance())
            object->deleteLater();
    });
}

std::shared_ptr<QObject> application() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return {};
    // Not owned: the application outlives every hop that can still run.
    return std::shared_ptr<QObject>(app, [](QObject*) {});
}
} // namespace

ThreadHop::ThreadHop(std::shared_ptr<QObject> receiver, const QObject* context)
    : m_receiver(std::move(receiver))
    , m_context(context)
    , m_guarded(context != nullptr) {}

ThreadHop ThreadHop::toCurrentThread(const QObject* context) {
    if (!QCoreApplication::instance())
        return ThreadHop({}, context);
    return ThreadHop(receiverOn(QThread::currentThread()), context);
}

ThreadHop ThreadHop::toGuiThread(const QObject* context) {
    return ThreadHop(application(), context);
}

ThreadHop ThreadHop::toThreadOf(const QObject* context) {
    if (!QCoreApplication::instance())
        return ThreadHop({}, context);
    return ThreadHop(receiverOn(context ? context->thread() : QThread::currentThread()), context);
}

void ThreadHop::post(std::function<void()> work) const {
    if (!work)
        return;
    if (!m_receiver) {
        // Without an application there is no event loop to deliver through.
        if (!m_guarded || m_context)
            work();
        return;
    }
    QMetaObject::invokeMethod(
        m_receiver.get(),
        // The receiver is held until the work has run, so it outlives the event.
        [receiver = m_receiver, context = m_context, guarded = m_guarded, work = std::move(work)] {
            // On the target thread, where the context lives: the guard is
            // read safely here.
            if (!guarded || context)
                work();
        },
        Qt::QueuedConnection);
}
