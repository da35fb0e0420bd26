/*
 * Routes Qt's process-wide message handler through capture() for the life of a LogCapture. The
 * lines and the previous handler are globals guarded by one mutex, so only one LogCapture may live
 * at a time.
 */
#include "LogCapture.h"

#include <QMutex>

namespace {

QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        QMutexLocker lock(&g_mutex);
        g_lines << message;
    }
    // Runs after the lock is released, so the previous handler's output does not hold up lines()
    // or other logging threads.
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

LogCapture::LogCapture() {
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
    g_previous = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&g_mutex);
    return g_lines;
}
