/*
 * Keeps the command table of the identified camera brand behind a mutex. A new identification
 * replaces the table as a whole, and readers get copies, so nothing they hold changes when the
 * camera does.
 */
#include "link/table/CameraConfigModel.h"

#include "base/ZUNODefaults.h"
#include "link/runner/LinkLog.h"

CameraConfigModel& CameraConfigModel::sharedClient() {
    static CameraConfigModel model;
    return model;
}

QString CameraConfigModel::resourceNameForCamera(const QString& name) {
    const QString lower = name.toLower();
    if (lower == QLatin1String("canon"))
        return QStringLiteral("CanonCMD");
    if (lower == QLatin1String("nikon"))
        return QStringLiteral("NikonCMD");
    return {};
}

void CameraConfigModel::cameraConfigWithCameraName(const QString& name) {
    const QString resource = resourceNameForCamera(name);
    // The table is loaded before the lock is taken, so readers wait only for the move. An unknown
    // name or unreadable resource stores an empty table, which keeps the previous brand's commands
    // from being used.
    CommandTable table;
    if (!resource.isEmpty()) {
        if (auto loaded = CommandTable::fromResource(resource))
            table = std::move(*loaded);
        else
            qCWarning(lcLink) << "command table resource could not be read:" << resource;
    }
    QMutexLocker lock(&m_mutex);
    m_table = std::move(table);
}

CommandTable CameraConfigModel::cameraConfig() const {
    QMutexLocker lock(&m_mutex);
    return m_table;
}

std::optional<CommandTable::Entry> CameraConfigModel::entry(long number) const {
    QMutexLocker lock(&m_mutex);
    return m_table.entry(number);
}

// Asks the stored name on each call, not the loaded table.
bool CameraConfigModel::isCanon() {
    return ZUNODefaults::cameraName().toLower() == QLatin1String("canon");
}

bool CameraConfigModel::isNikon() {
    return ZUNODefaults::cameraName().toLower() == QLatin1String("nikon");
}
