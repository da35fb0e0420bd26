/*
 * Reads and resets this process's memory counters through Linux procfs.
 */
#include "PeakMemory.h"

#include <QFile>

qint64 statusKiB(const QByteArray& name) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The colon stops a name from matching a longer one; "VmRSS:  1234 kB" then yields 1234.
    const QByteArray prefix = name + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool resetPeak() {
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}
