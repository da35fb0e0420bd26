#pragma once

#include <QByteArray>

// The temporary files that AtomicFile writes before it puts a file in place:
// named ".zuno-<pid>-<random>.tmp" next to the target, and locked (flock)
// by their writer from creation until they are renamed or removed.
//
// The lock, not the process id in the name, tells a live temporary from one
// left by a killed process: a lock goes with its process however that ended,
// while a process id may have been reused by another program since. The id
// is in the name only to show whose it was.
class TemporaryFiles {
public:
    TemporaryFiles() = delete;

    // A new locked temporary in `folder`: its descriptor (read and write)
    // and path, or -1 with errno set. Registered until forget().
    static int create(const QByteArray& folder, QByteArray& path);
    // After the temporary was renamed, linked or removed by its writer.
    static void forget(const QByteArray& path);

    // Removes every registered temporary of this process. Async-signal-safe:
    // a signal handler or an exit path may call it while writers run; a
    // writer whose temporary went fails at its commit.
    static void removeAll() noexcept;

    // Removes the temporaries in `folder` that no process holds, the first
    // time a folder is used in this process; later calls do nothing. The
    // removed names are logged.
    static void sweepOnce(const QByteArray& folder);
    // Every call, not only the first (tests).
    static int sweep(const QByteArray& folder);

    // Whether `name` has the form of one of these files.
    static bool isTemporaryName(const QByteArray& name);
};
