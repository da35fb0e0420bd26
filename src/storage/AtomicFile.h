#pragma once

#include "storage/StorageError.h"

#include <QByteArray>
#include <QString>

// Writes whole files atomically (QSaveFile: a temporary file in the same
// folder, synced, then renamed over the target). A failed or interrupted
// write leaves the old file or nothing, never a partial file under the final
// name. The name is made safe first, and a symbolic link at the target is
// refused, so nothing is written outside the folder.
class AtomicFile {
public:
    AtomicFile() = delete;

    enum class Existing { Replace, Keep };

    // Path of the file written (or kept, with Existing::Keep).
    static StorageResult<QString> write(const QString& folder, const QString& name,
                                        const QByteArray& data,
                                        Existing existing = Existing::Replace);

    // folder / safe name, or why the name cannot be used.
    static StorageResult<QString> pathIn(const QString& folder, const QString& name);

    // The whole file, or an error when it cannot be read.
    static StorageResult<QByteArray> read(const QString& path);
};
