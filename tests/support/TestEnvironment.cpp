#include "TestEnvironment.h"

#include "base/ZUNODefaults.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

void isolateUserStores() {
    static QTemporaryDir sandbox;
    const auto path = [](const char* name) {
        const QString dir = sandbox.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        return QFile::encodeName(dir);
    };
    qputenv("HOME", path("home"));
    qputenv("XDG_CONFIG_HOME", path("config"));
    qputenv("XDG_DATA_HOME", path("data"));
    qputenv("XDG_CACHE_HOME", path("cache"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zuno-test-bus");
    QStandardPaths::setTestModeEnabled(true);
}

bool SimulatedBox::start(const QString& personality) {
    if (m_host.start(QHostAddress(QHostAddress::LocalHost), 0, personality) == 0)
        return false;
    ZUNODefaults::setIPAddress(address());
    return true;
}

void SimulatedBox::reset(const QString& personality) {
    box()->resetTo(personality);
    ZUNODefaults::setIPAddress(address());
}

QString SimulatedBox::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}
