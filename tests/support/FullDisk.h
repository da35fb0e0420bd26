#pragma once

#include <QString>
#include <functional>

// A folder on a file system with no room left, for writers that must fail
// cleanly on a full disk. Where the process may mount (root on Linux), a small
// tmpfs is mounted over the folder and fill() takes its last free page, so a
// write fails with ENOSPC. Where it may not (a container without mount
// rights, macOS, or ZUNO_TEST_NO_MOUNT set), the folder stays on the ordinary
// disk and a file-size limit stands in: whileFull() runs its work under
// RLIMIT_FSIZE with SIGXFSZ ignored, so a write beyond kLimitBytes fails with
// EFBIG. Child processes started inside whileFull() inherit the limit.
class FullDisk {
public:
    static constexpr long kLimitBytes = 512;

    // `folder` must exist; write the files that should survive before fill().
    explicit FullDisk(const QString& folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Takes all free space of the mounted file system; true without a mount.
    bool fill();
    // Runs `work` with the disk full (under the limit when not mounted).
    void whileFull(const std::function<void()>& work) const;
    // The system's text a writer should report: "No space left on device" or
    // "File too large".
    QString reason() const;
    // The file fill() writes; not one of the writers' files.
    QString fillerPath() const;

private:
    QString m_folder;
    bool m_mounted = false;
};
