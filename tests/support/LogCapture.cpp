/*
 * Installs a Qt message handler that stores each text in a list and then forwards it. The list and
 * the previous handler are globals, so only one capture may live at a time.
 */
#include "LogCapture.h"

#include <QLoggingCategory>
#include <QMutex>

namespace {

QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        // Held for the append only, so a slow previous handler cannot hold up lines().
        QMutexLocker lock(&g_mutex);
        g_lines << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

LogCapture::LogCapture() {
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
    g_previous = qInstallMessageHandler(capture);
}

LogCapture::LogCapture(const QString& rules)
    : LogCapture() {
    QLoggingCategory::setFilterRules(rules);
    m_rulesSet = true;
}

LogCapture::~LogCapture() {
    if (m_rulesSet)
        QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&g_mutex);
    return g_lines;
}
