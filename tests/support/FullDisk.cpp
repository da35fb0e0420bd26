/*
 * Makes writes fail for lack of room, either on a 512 KiB tmpfs filled to the last byte or, when
 * nothing could be mounted, through a file size limit on the whole process. Files needed in the
 * folder must exist before fill(), and the writes under test belong inside whileFull().
 */
#include "FullDisk.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

FullDisk::FullDisk(const QString& folder)
    : m_folder(folder) {
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsEmpty("ZUNO_TEST_NO_MOUNT")) {
        const QByteArray path = QFile::encodeName(folder);
        m_mounted = ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            "size=512k,mode=0755") == 0;
    }
#endif
}

FullDisk::~FullDisk() {
#ifdef Q_OS_LINUX
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
#endif
}

QString FullDisk::fillerPath() const {
    return m_folder + QStringLiteral("/.filler");
}

bool FullDisk::fill() {
    // Without the mount, whileFull() creates the shortage instead.
    if (!m_mounted)
        return true;
    const int fd = ::open(QFile::encodeName(fillerPath()).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray page(4096, 'f');
    ssize_t n = 0;
    while ((n = ::write(fd, page.constData(), size_t(page.size()))) > 0) {
    }
    // Kept now, before the next writes change errno.
    const bool full = n < 0 && errno == ENOSPC;
    // Partly filled pages may still take a few bytes: take those as well.
    while (::write(fd, "f", 1) == 1) {
    }
    ::close(fd);
    return full;
}

void FullDisk::whileFull(const std::function<void()>& work) const {
    if (m_mounted) {
        work();
        return;
    }
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process; ignored, it lets the write fail with EFBIG.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = kLimitBytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
    work();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
}

QString FullDisk::reason() const {
    // The system's text for the error a write meets in the current mode.
    return qt_error_string(m_mounted ? ENOSPC : EFBIG);
}
