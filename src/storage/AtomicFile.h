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
// refused, with Existing::Overwrite replaced itself, with Existing::Unique
// left as it is beside the new file, so nothing lands
// outside the folder and the file a link points at stays as it was.
//
// The temporary file is ".zuno-<pid>-<random>.tmp", locked while it is
// written (TemporaryFiles); the first writer into a folder in a run removes
// the ones that no live process holds.
class AtomicFile {
public:
    AtomicFile() = delete;

    enum class Existing {
        Replace,   // a file there is replaced; a symbolic link there is refused
        Overwrite, // whatever has the name is replaced, a link itself, never its target
        Keep,      // a file there stays (its path is the result); a link is refused
        Refuse,    // anything with the name, a dangling link included, is an Exists error
        // Nothing is ever replaced. A regular file there with the same bytes
        // stays and is the result; otherwise the file takes the first free
        // name of "stem-1.ext", "stem-2.ext", ... (uniqueName). The name is
        // taken with link() (or an exclusively created placeholder where a
        // file system has no hard links), so no check races the rename.
        Unique,
    };

    // `name` with "-n" before its extension ("IMG_0004.JPG", 1:
    // "IMG_0004-1.JPG"; a name without one, or only a leading dot, ends in
    // "-n"), the stem shortened to stay within SafeFileName::kMaxBytes.
    static QString uniqueName(const QString& name, int n);

    // A file written piece by piece as its data arrives (a card file from
    // the box), then put in place by commit(): until then, and after any
    // failure, the name keeps what it had. Every write is checked; the first
    // failure ends the writer (the temporary file goes) and is reported by
    // every later call. Destroyed before commit(), it aborts.
    class Writer {
    public:
        Writer(QString folder, QString name, Existing existing = Existing::Replace);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        // Checks the name and what has it now, then creates the temporary
        // file. With Existing::Keep and a file there, nothing is written and
        // commit() gives that file's path.
        OptionalStorageError open();
        // Fails (and aborts) when the folder's file system has fewer than
        // `bytes` free: a file that cannot fit is refused before it is sent.
        OptionalStorageError reserve(qint64 bytes);
        OptionalStorageError append(const char* data, qint64 size);
        // Synced to the disk, then renamed (or linked) over the name. The
        // path the file has now: with Existing::Unique, maybe another name
        // or the identical file that was there.
        StorageResult<QString> commit();
        // Removes the temporary file; the name keeps what it had.
        void abort();

    private:
        enum class State { Closed, Open, Keeping, Failed, Done };
        OptionalStorageError fail(int error);
        OptionalStorageError fail(StorageError error);

        QString m_folder;
        QString m_name;
        Existing m_existing;
        State m_state = State::Closed;
        QString m_path;
        QString m_safeName;
        QByteArray m_targetName;
        QByteArray m_folderName;
        QByteArray m_temporary;
        int m_fd = -1;
        OptionalStorageError m_error;
    };

    // Path of the file written (or kept, with Existing::Keep).
    static StorageResult<QString> write(const QString& folder, const QString& name,
                                        const QByteArray& data,
                                        Existing existing = Existing::Replace);
    // A copy of the regular file at `source`, read and written a piece at a
    // time. Anything else there (nothing, a link, a FIFO, a folder) is a
    // ReadFailed error, found without blocking and before anything is written.
    static StorageResult<QString> copy(const QString& source, const QString& folder,
                                       const QString& name, Existing existing = Existing::Replace);

    // Moves the regular file at `source` to `name` in `folder`, on the same
    // file system, with Existing::Unique's rule: nothing there is replaced,
    // a file with the same bytes stands for it (and `source` goes), else the
    // first free "stem-n.ext" is taken. The path it has then.
    static StorageResult<QString> moveUnique(const QString& source, const QString& folder,
                                             const QString& name);

    // folder / safe name, or why the name cannot be used.
    static StorageResult<QString> pathIn(const QString& folder, const QString& name);

    // Whether something has the name: a file, a folder or a link, even one
    // that points nowhere.
    static bool occupied(const QString& path);

    // The whole file, or an error when it cannot be read or, with
    // `maxBytes` >= 0, holds more than that (tooLargeToHold).
    static StorageResult<QByteArray> read(const QString& path, qint64 maxBytes = -1);

    // Why data of `what` ("The file", a path) is not kept in memory.
    static StorageError tooLargeToHold(const QString& what, qint64 maxBytes);
};
