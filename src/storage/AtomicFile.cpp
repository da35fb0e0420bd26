#include "storage/AtomicFile.h"

#include "storage/SafeFileName.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plain POSIX calls rather than QSaveFile: QSaveFile writes through a link at
// the target, and its buffered flush can fail while commit() still reports
// success, which left empty files under their final names on a full disk.

QString reason(int error) {
    return qt_error_string(error);
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool syncToDisk(int fd) {
#ifdef F_FULLFSYNC
    // macOS: fsync() alone leaves the data in the drive's cache.
    if (::fcntl(fd, F_FULLFSYNC) == 0)
        return true;
#endif
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// A new file next to the target. O_EXCL never opens an existing file or
// follows a link; the mode follows the umask, as a plain new file would.
int createTemporary(const QByteArray& folder, QByteArray& path) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = folder + "/.zuno-" +
               QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Puts the finished temporary file in place. Refuse: link() fails when any
// name is there (a dangling link too), atomically; file systems without hard
// links fall back to a check and a rename.
int commit(const QByteArray& temporary, const QByteArray& target, AtomicFile::Existing existing) {
    if (existing == AtomicFile::Existing::Refuse) {
        if (::link(temporary.constData(), target.constData()) == 0) {
            ::unlink(temporary.constData());
            return 0;
        }
        if (errno == EEXIST)
            return EEXIST;
        struct stat st {};
        if (::lstat(target.constData(), &st) == 0)
            return EEXIST;
    }
    if (::rename(temporary.constData(), target.constData()) != 0)
        return errno;
    return 0;
}

void syncFolder(const QByteArray& folder) {
    // Makes the rename durable; some file systems refuse, which costs nothing.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

StorageResult<QString> AtomicFile::pathIn(const QString& folder, const QString& name) {
    const auto safe = SafeFileName::make(name);
    if (!safe.ok())
        return safe;
    return StorageResult<QString>::success(QDir(folder).filePath(*safe.value));
}

bool AtomicFile::occupied(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

StorageResult<QString> AtomicFile::write(const QString& folder, const QString& name,
                                         const QByteArray& data, Existing existing) {
    const auto target = pathIn(folder, name);
    if (!target.ok())
        return target;
    const QString& path = *target.value;
    const auto fail = [&](const QString& why) {
        return StorageResult<QString>::failure(
            {StorageError::Kind::WriteFailed,
             QStringLiteral("Cannot write %1: %2").arg(path, why)});
    };
    const auto exists = [&] {
        return StorageResult<QString>::failure(
            {StorageError::Kind::Exists, QStringLiteral("%1 exists").arg(path)});
    };

    const QByteArray targetName = QFile::encodeName(path);
    struct stat st {};
    const bool present = ::lstat(targetName.constData(), &st) == 0;
    const bool link = present && S_ISLNK(st.st_mode);
    if (present && existing == Existing::Refuse)
        return exists();
    if (link && (existing == Existing::Replace || existing == Existing::Keep))
        return fail(QStringLiteral("a symbolic link is in the way"));
    if (present && existing == Existing::Keep)
        return target;

    const QByteArray folderName =
        QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    QByteArray temporary;
    const int fd = createTemporary(folderName, temporary);
    if (fd < 0)
        return fail(reason(errno));
    const auto abandon = [&](int error) {
        ::unlink(temporary.constData());
        return fail(reason(error));
    };
    // A replaced file keeps its permissions.
    if (present && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
    if (!writeAll(fd, data.constData(), data.size()) || !syncToDisk(fd)) {
        const int error = errno;
        ::close(fd);
        return abandon(error);
    }
    if (::close(fd) != 0 && errno != EINTR)
        return abandon(errno);
    if (const int error = commit(temporary, targetName, existing)) {
        ::unlink(temporary.constData());
        return error == EEXIST && existing == Existing::Refuse ? exists() : fail(reason(error));
    }
    syncFolder(folderName);
    return target;
}

StorageResult<QByteArray> AtomicFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return StorageResult<QByteArray>::failure(
            {StorageError::Kind::ReadFailed,
             QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())});
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return StorageResult<QByteArray>::failure(
            {StorageError::Kind::ReadFailed,
             QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())});
    }
    return StorageResult<QByteArray>::success(std::move(data));
}
