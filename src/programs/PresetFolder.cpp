/*
 * Chooses the folder the preset dialogs open in and keeps it under one preference key. The
 * remembered path is checked on disk at each call, because the folder may have been deleted or
 * unmounted since it was stored.
 */
#include "programs/PresetFolder.h"

#include "base/PreferenceKeys.h"
#include "base/ZUNODefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString PresetFolder::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/Presets");
}

QString PresetFolder::folderForDialog() {
    const QString remembered =
        ZUNODefaults::objectForKey(QString::fromLatin1(PreferenceKeys::kPresetFolderKey))
            .toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    const QString folder = defaultFolder();
    QDir().mkpath(folder);
    return folder;
}

// Stores the folder alone: "/a/b/x.ZUNO" leaves "/a/b". A relative path is first resolved against
// the working folder, so what is kept is absolute.
void PresetFolder::remember(const QString& filePath) {
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!folder.isEmpty())
        ZUNODefaults::setAndSyncObject(folder,
                                       QString::fromLatin1(PreferenceKeys::kPresetFolderKey));
}
