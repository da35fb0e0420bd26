/*
 * Redirects the process's user folders into one temporary directory through environment variables,
 * and puts prepared files in place. The directory is created on first use and removed when the
 * process ends normally.
 */
#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
QTemporaryDir& sandbox() {
    static QTemporaryDir dir;
    return dir;
}
bool isolated = false;
} // namespace

QString userStoresRoot() {
    // Tests the flag first, so that asking does not create the directory.
    return isolated ? sandbox().path() : QString();
}

void isolateUserStores(SessionBus bus) {
    isolated = true;
    const auto path = [](const char* name) {
        const QString dir = sandbox().filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        return QFile::encodeName(dir);
    };
    qputenv("HOME", path("home"));
    qputenv("XDG_CONFIG_HOME", path("config"));
    qputenv("XDG_DATA_HOME", path("data"));
    qputenv("XDG_CACHE_HOME", path("cache"));
    if (bus == SessionBus::Unreachable)
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zuno-test-bus");
    QStandardPaths::setTestModeEnabled(true);
}

bool placeCopy(const QString& source, const QString& target) {
    // remove() also fails when nothing is there, hence the second test. The target must be gone
    // because QFile::copy() does not overwrite.
    return (QFile::remove(target) || !QFile::exists(target)) &&
           QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::copy(source, target);
}
