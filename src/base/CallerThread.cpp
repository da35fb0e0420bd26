#include "base/CallerThread.h"

#include <QCoreApplication>
#include <QObject>

CallerThread::CallerThread(const QObject* context)
    : m_receiver(QCoreApplication::instance() ? new QObject : nullptr)
    , m_context(context)
    , m_hasContext(context != nullptr) {}

void CallerThread::post(std::function<void()> work) const {
    if (!m_receiver) {
        // Without an application there is no event loop to deliver through.
        if (work && (!m_hasContext || m_context))
            work();
        return;
    }
    QObject* receiver = m_receiver;
    QPointer<const QObject> context = m_context;
    const bool hasContext = m_hasContext;
    QMetaObject::invokeMethod(
        receiver,
        [receiver, context, hasContext, work = std::move(work)] {
            // Runs on the caller's thread, where the context lives, so the
            // guard is read safely here.
            if (work && (!hasContext || context))
                work();
            receiver->deleteLater();
        },
        Qt::QueuedConnection);
}
