#pragma once

#include <QString>

// Where the preset dialogs open: the folder a preset was last saved to or
// loaded from, else "Presets" in the application's data folder (created on
// demand), never the process's working folder.
class PresetFolder {
public:
    PresetFolder() = delete;

    static QString defaultFolder();
    // The remembered folder while it still exists, else the default one
    // (made when missing; a folder that cannot be made is still returned,
    // and the dialog then opens wherever the platform puts it).
    static QString folderForDialog();
    // Remembers the folder of `filePath` for the next dialog.
    static void remember(const QString& filePath);
};
