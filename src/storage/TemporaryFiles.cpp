#include "storage/TemporaryFiles.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcTemporary, "zuno.storage.temporary", QtInfoMsg)

// Fixed slots, no allocation: removeAll() runs inside signal handlers. A
// writer beyond the last slot still works; only an interrupt cannot see it
// (the next start's sweep removes what it leaves).
constexpr int kSlots = 64;
enum SlotState : int { Free, Filling, Live };
struct Slot {
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};
Slot g_slots[kSlots];

void remember(const QByteArray& path) {
    if (path.size() >= PATH_MAX)
        return;
    for (Slot& slot : g_slots) {
        int expected = Free;
        if (slot.state.compare_exchange_strong(expected, Filling)) {
            std::memcpy(slot.path, path.constData(), size_t(path.size()) + 1);
            slot.state.store(Live);
            return;
        }
    }
}

} // namespace

bool TemporaryFiles::isTemporaryName(const QByteArray& name) {
    return name.startsWith(".zuno-") && name.endsWith(".tmp") && name.size() > 10;
}

int TemporaryFiles::create(const QByteArray& folder, QByteArray& path) {
    const QByteArray prefix = folder + "/.zuno-" + QByteArray::number(qint64(::getpid())) + '-';
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = prefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        // O_EXCL never opens an existing file or follows a link; the mode
        // follows the umask, as a plain new file would.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // A sweep in another process may have taken the file between its
        // creation and the lock: then it has no name any more; try again.
        struct stat st {};
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            remember(path);
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

void TemporaryFiles::forget(const QByteArray& path) {
    for (Slot& slot : g_slots) {
        if (slot.state.load() == Live && std::strcmp(slot.path, path.constData()) == 0) {
            slot.state.store(Free);
            return;
        }
    }
}

void TemporaryFiles::removeAll() noexcept {
    for (Slot& slot : g_slots) {
        if (slot.state.load() == Live)
            ::unlink(slot.path);
    }
}

int TemporaryFiles::sweep(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* item = ::readdir(dir)) {
        const QByteArray name(item->d_name);
        if (!isTemporaryName(name))
            continue;
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Free of a lock: its writer is gone. The name must still be the
        // file locked, so nothing put there meanwhile is removed.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
            ::unlink(path.constData()) == 0) {
            ++removed;
            qCInfo(lcTemporary).noquote()
                << QStringLiteral("Removed %1, left by a process that ended while writing")
                       .arg(QFile::decodeName(path));
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

void TemporaryFiles::sweepOnce(const QByteArray& folder) {
    static QMutex mutex;
    static QSet<QByteArray> swept;
    {
        QMutexLocker lock(&mutex);
        if (swept.contains(folder))
            return;
        swept.insert(folder);
    }
    sweep(folder);
}
