/*
 * Writes files through a temporary one, so that the final name appears once the contents are
 * complete. A Writer goes from Closed through Open to Done or Failed: open() makes a temporary
 * file in the target's folder, append() fills it, and commit() syncs it and links or renames it
 * into place. An error, or a Writer destroyed early, goes through abort(), which removes the
 * temporary file. The error is kept and returned by later calls. write() and copy() drive a Writer
 * over whole contents, and read() loads a file with an optional size limit.
 */
#include "storage/AtomicFile.h"

#include "storage/SafeFileName.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qint64 kCopyChunk = qint64(256) << 10;

// Plain POSIX calls rather than QSaveFile: QSaveFile writes through a link at
// the target, and its buffered flush can fail while commit() still reports
// success, which left empty files under their final names on a full disk.

QString reason(int error) {
    return qt_error_string(error);
}

// write() may take less than asked: of 10 bytes it may take 4, and the loop goes on with the other
// 6. An interrupted call is repeated. On false, errno holds the cause, which the caller reports.
bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // A zero result sets no errno, so one is supplied; going on instead could loop
            // forever.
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
    // Only a name already taken is worth another try; other errors return at once with errno set.
    // After 16 taken names errno is still EEXIST.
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
int commitTemporary(const QByteArray& temporary, const QByteArray& target,
                    AtomicFile::Existing existing) {
    // The result is 0 or an errno value. After link() the file has two names, and removing the
    // temporary one leaves the data under the target.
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

// lstat() looks at the entry itself, so a link whose target is gone still counts as occupying the
// name.
bool AtomicFile::occupied(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// --- the streaming writer ---------------------------------------------------

AtomicFile::Writer::Writer(QString folder, QString name, Existing existing)
    : m_folder(std::move(folder))
    , m_name(std::move(name))
    , m_existing(existing) {}

// Removes the temporary file of a Writer that was not committed; after a commit the state is Done
// and nothing is touched.
AtomicFile::Writer::~Writer() {
    abort();
}

// Callers pass errno as an argument, so its value is taken before abort() closes and unlinks,
// which could change it.
OptionalStorageError AtomicFile::Writer::fail(int error) {
    return fail(StorageError{StorageError::Kind::WriteFailed,
                             QStringLiteral("Cannot write %1: %2").arg(m_path, reason(error))});
}

OptionalStorageError AtomicFile::Writer::fail(StorageError error) {
    // Has to come before the state changes: abort() unlinks the temporary file only in state Open,
    // so with Failed set first the file would be left behind.
    abort();
    m_state = State::Failed;
    m_error = std::move(error);
    return m_error;
}

OptionalStorageError AtomicFile::Writer::open() {
    if (m_state != State::Closed)
        return m_state == State::Failed ? m_error : std::nullopt;
    const auto target = pathIn(m_folder, m_name);
    if (!target.ok())
        return fail(*target.error);
    m_path = *target.value;
    m_targetName = QFile::encodeName(m_path);

    // Refuse stops at any entry, Replace and Keep stop at a link, and Keep settles for any other
    // entry and creates no temporary file.
    struct stat st {};
    const bool present = ::lstat(m_targetName.constData(), &st) == 0;
    const bool link = present && S_ISLNK(st.st_mode);
    if (present && m_existing == Existing::Refuse)
        return fail(
            StorageError{StorageError::Kind::Exists, QStringLiteral("%1 exists").arg(m_path)});
    if (link && (m_existing == Existing::Replace || m_existing == Existing::Keep))
        return fail(StorageError{
            StorageError::Kind::WriteFailed,
            QStringLiteral("Cannot write %1: a symbolic link is in the way").arg(m_path)});
    if (present && m_existing == Existing::Keep) {
        m_state = State::Keeping;
        return std::nullopt;
    }

    // An empty folder means the current one. Joined as it is, it would put the temporary name
    // after a bare slash, in the root folder.
    m_folderName = QFile::encodeName(m_folder.isEmpty() ? QStringLiteral(".") : m_folder);
    m_fd = createTemporary(m_folderName, m_temporary);
    if (m_fd < 0)
        return fail(errno);
    m_state = State::Open;
    // A replaced file keeps its permissions.
    if (present && S_ISREG(st.st_mode))
        ::fchmod(m_fd, st.st_mode & 07777);
    return std::nullopt;
}

OptionalStorageError AtomicFile::Writer::reserve(qint64 bytes) {
    if (m_state != State::Open)
        return m_state == State::Failed ? m_error : std::nullopt;
    struct statvfs fs {};
    // A file system that tells nothing (no blocks) is not judged.
    if (bytes <= 0 || ::fstatvfs(m_fd, &fs) != 0 || fs.f_blocks == 0)
        return std::nullopt;
    // Blocks open to ordinary users times the block size: 1000 blocks of 4096 bytes give 4096000,
    // enough for 4000000 bytes but not for 5000000. Nothing is set aside, so a later append() can
    // still run out.
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    if (free >= bytes)
        return std::nullopt;
    return fail(StorageError{StorageError::Kind::WriteFailed,
                             QStringLiteral("Cannot write %1: %2 (%3 bytes needed, %4 free)")
                                 .arg(m_path, reason(ENOSPC))
                                 .arg(bytes)
                                 .arg(free)});
}

OptionalStorageError AtomicFile::Writer::append(const char* data, qint64 size) {
    // The existing file stands in for the new contents, so the data is dropped and success
    // reported.
    if (m_state == State::Keeping)
        return std::nullopt;
    if (m_state != State::Open)
        return m_state == State::Failed
                   ? m_error
                   : StorageError{StorageError::Kind::WriteFailed,
                                  QStringLiteral("Cannot write %1: not open").arg(m_path)};
    if (!writeAll(m_fd, data, size))
        return fail(errno);
    return std::nullopt;
}

StorageResult<QString> AtomicFile::Writer::commit() {
    if (m_state == State::Keeping) {
        m_state = State::Done;
        return StorageResult<QString>::success(m_path);
    }
    if (m_state != State::Open) {
        return StorageResult<QString>::failure(
            m_state == State::Failed
                ? *m_error
                : StorageError{StorageError::Kind::WriteFailed,
                               QStringLiteral("Cannot write %1: not open").arg(m_path)});
    }
    // The contents go to disk before the name does; otherwise a crash could leave the final name
    // on an incomplete file.
    if (!syncToDisk(m_fd))
        return StorageResult<QString>::failure(*fail(errno));
    // m_fd is cleared before close(), so the abort() inside fail() cannot close the same number
    // again. An interrupted close counts as done.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && errno != EINTR)
        return StorageResult<QString>::failure(*fail(errno));
    // open() already checked Refuse, but the name may have been taken while the data was written,
    // so EEXIST is reported as Exists here too.
    if (const int error = commitTemporary(m_temporary, m_targetName, m_existing)) {
        if (error == EEXIST && m_existing == Existing::Refuse)
            return StorageResult<QString>::failure(*fail(
                StorageError{StorageError::Kind::Exists, QStringLiteral("%1 exists").arg(m_path)}));
        return StorageResult<QString>::failure(*fail(error));
    }
    m_state = State::Done;
    syncFolder(m_folderName);
    return StorageResult<QString>::success(m_path);
}

// Can be called repeatedly. Failed is kept so that later calls still return m_error; the other
// states become Done, after which append() and commit() report that the file is not open.
void AtomicFile::Writer::abort() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_state == State::Open)
        ::unlink(m_temporary.constData());
    if (m_state != State::Failed)
        m_state = State::Done;
}

// --- whole files ---------------------------------------------------------------

StorageResult<QString> AtomicFile::write(const QString& folder, const QString& name,
                                         const QByteArray& data, Existing existing) {
    Writer writer(folder, name, existing);
    if (auto error = writer.open())
        return StorageResult<QString>::failure(*error);
    if (auto error = writer.append(data.constData(), data.size()))
        return StorageResult<QString>::failure(*error);
    return writer.commit();
}

StorageResult<QString> AtomicFile::copy(const QString& source, const QString& folder,
                                        const QString& name, Existing existing) {
    const auto cannotRead = [&](int error) {
        return StorageResult<QString>::failure(
            {StorageError::Kind::ReadFailed,
             QStringLiteral("Cannot read %1: %2").arg(source, reason(error))});
    };
    // O_NONBLOCK: a FIFO under the name must not hold open() up; it is
    // refused below like anything else that is not a regular file.
    const int in = ::open(QFile::encodeName(source).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return cannotRead(errno);
    const auto closeInput = qScopeGuard([in] { ::close(in); });
    // The checks use the open descriptor, so they describe the file that is read below even if the
    // name changes hands meanwhile.
    struct stat st {};
    if (::fstat(in, &st) != 0)
        return cannotRead(errno);
    if (!S_ISREG(st.st_mode))
        return cannotRead(EINVAL);

    // Made after the source has passed its checks, so a source refused there leaves the target
    // alone.
    Writer writer(folder, name, existing);
    if (auto error = writer.open())
        return StorageResult<QString>::failure(*error);
    if (auto error = writer.reserve(st.st_size))
        return StorageResult<QString>::failure(*error);
    // One buffer of 262144 bytes serves the whole copy, and append() gets just the n bytes read.
    // With full reads, 600000 bytes arrive as 262144, 262144 and 75712, then 0 ends the loop.
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return cannotRead(errno); // the writer aborts as it goes
        if (n == 0)
            break;
        if (auto error = writer.append(buffer.constData(), n))
            return StorageResult<QString>::failure(*error);
    }
    return writer.commit();
}

StorageError AtomicFile::tooLargeToHold(const QString& what, qint64 maxBytes) {
    return {StorageError::Kind::ReadFailed,
            QStringLiteral("%1 is too large to hold in memory (more than %2 bytes)")
                .arg(what)
                .arg(maxBytes)};
}

StorageResult<QByteArray> AtomicFile::read(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return StorageResult<QByteArray>::failure(
            {StorageError::Kind::ReadFailed,
             QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())});
    }
    // The size of the file opened, not of whatever had the name before.
    struct stat st {};
    // A negative limit turns the check off. With a limit of 100, a file of 100 bytes passes and
    // one of 101 is refused.
    if (maxBytes >= 0 && ::fstat(file.handle(), &st) == 0 && st.st_size > maxBytes)
        return StorageResult<QByteArray>::failure(tooLargeToHold(path, maxBytes));
    QByteArray data = file.readAll();
    // readAll() returns what it got even when a read fails, so the error has to be asked for
    // separately.
    if (file.error() != QFileDevice::NoError) {
        return StorageResult<QByteArray>::failure(
            {StorageError::Kind::ReadFailed,
             QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())});
    }
    return StorageResult<QByteArray>::success(std::move(data));
}
