#pragma once

#include "storage/StorageError.h"

#include <QByteArray>
#include <QString>

// The one way the product writes a local file. The name is made safe first
// (SafeFileName). The data goes into a fresh temporary file in the same
// folder, every write checked, synced to the disk, then renamed over the
// target: a failed or interrupted write (a full disk, a file-size limit)
// leaves the old file or nothing under the final name, removes the temporary
// file and reports the system's reason ("No space left on device").
//
// A symbolic link planted at the target is never written through: it is
// refused, or with Existing::Overwrite replaced itself, so nothing lands
// outside the folder and the file a link points at stays as it was.
class AtomicFile {
public:
    AtomicFile() = delete;

    enum class Existing {
        Replace,   // a file there is replaced; a symbolic link there is refused
        Overwrite, // whatever has the name is replaced, a link itself, never its target
        Keep,      // a file there stays (its path is the result); a link is refused
        Refuse,    // anything with the name, a dangling link included, is an Exists error
    };

    // Path of the file written (or kept, with Existing::Keep).
    static StorageResult<QString> write(const QString& folder, const QString& name,
                                        const QByteArray& data,
                                        Existing existing = Existing::Replace);

    // folder / safe name, or why the name cannot be used.
    static StorageResult<QString> pathIn(const QString& folder, const QString& name);

    // Whether something has the name: a file, a folder or a link, even one
    // that points nowhere.
    static bool occupied(const QString& path);

    // The whole file, or an error when it cannot be read.
    static StorageResult<QByteArray> read(const QString& path);
};
