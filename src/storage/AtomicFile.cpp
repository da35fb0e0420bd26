/*
 * Puts files under their final names only once they are complete. Writer takes new data through
 * open(), append() and commit(): the bytes go to a temporary file in the target folder, are
 * synced, and then get the name by link or rename according to the Existing mode. write() and
 * copy() are built on Writer, while moveUnique() gives an existing file its new name through the
 * same commitUnique() that the Unique mode uses. read() loads a whole file, with an optional size
 * limit. Helpers report failures through errno or an errno value, which the public calls turn into
 * a StorageError.
 */
#include "storage/AtomicFile.h"

#include "storage/SafeFileName.h"
#include "storage/TemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtDebug>

#include <cerrno>
#include <cstring>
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

bool writeAll(int fd, const char* data, qint64 size) {
    // write() may take only part: of 10 bytes it may accept 6, and the next round offers the
    // remaining 4.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // A return of 0 sets no errno, yet the caller builds its message from errno.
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
    // Also reached on macOS when the file system refuses F_FULLFSYNC.
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Puts the finished temporary file in place. Refuse: link() fails when any
// name is there (a dangling link too), atomically; file systems without hard
// links fall back to a check and a rename.
int commitTemporary(const QByteArray& temporary, const QByteArray& target,
                    AtomicFile::Existing existing) {
    if (existing == AtomicFile::Existing::Refuse) {
        // For a moment the file has both names; removing the temporary one leaves the target. A
        // failed unlink does not undo the commit.
        if (::link(temporary.constData(), target.constData()) == 0) {
            ::unlink(temporary.constData());
            return 0;
        }
        // Other errors may only mean that links are not supported, so they go on to the check and
        // rename below.
        if (errno == EEXIST)
            return EEXIST;
        struct stat st {};
        if (::lstat(target.constData(), &st) == 0)
            return EEXIST;
    }
    // rename() replaces an existing target in one step, so a reader sees either the old file or
    // the new one.
    if (::rename(temporary.constData(), target.constData()) != 0)
        return errno;
    return 0;
}

// Whether the regular file at `path` holds exactly the bytes of `fd` (read
// from its start). A link, a folder or anything unreadable is not the same.
bool sameContent(int fd, const QByteArray& path) {
    // O_NONBLOCK keeps open() from waiting on a FIFO that has the name; the S_ISREG test below
    // then turns it down.
    const int other = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (other < 0)
        return false;
    const auto closeOther = qScopeGuard([other] { ::close(other); });
    struct stat mine {};
    struct stat theirs {};
    // Comparing sizes first settles most differing pictures without reading them.
    if (::fstat(fd, &mine) != 0 || ::fstat(other, &theirs) != 0 || !S_ISREG(theirs.st_mode) ||
        mine.st_size != theirs.st_size)
        return false;
    QByteArray a(kCopyChunk, Qt::Uninitialized);
    QByteArray b(kCopyChunk, Qt::Uninitialized);
    for (off_t offset = 0; offset < mine.st_size;) {
        // pread() takes its own offset and leaves the descriptor's position alone, so the
        // comparison can be repeated for the next candidate.
        const ssize_t n = ::pread(fd, a.data(), size_t(a.size()), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // The second file may return fewer bytes than the first: after 262144 from one and 100000
        // from the other, 162144 more are asked for before comparing.
        for (ssize_t got = 0; got < n;) {
            const ssize_t m = ::pread(other, b.data() + got, size_t(n - got), offset + got);
            if (m < 0 && errno == EINTR)
                continue;
            if (m <= 0)
                return false;
            got += m;
        }
        if (std::memcmp(a.constData(), b.constData(), size_t(n)) != 0)
            return false;
        offset += n;
    }
    return true;
}

// Puts the temporary file `fd` in place under `name` or a free variant of it
// in `folder`, never replacing anything: `placed` is the path it has then.
// (moveUnique puts a finished file in place the same way; a candidate that is
// that file itself is where it is already.)
int commitUnique(int fd, const QByteArray& temporary, const QString& folder, const QString& name,
                 QString& placed) {
    constexpr int kMaxTries = 10000;
    struct stat mine {};
    if (::fstat(fd, &mine) != 0)
        return errno;
    // n = 0 tries the name itself. If "IMG_1.JPG" holds another picture, "IMG_1-1.JPG" comes next,
    // then "IMG_1-2.JPG".
    for (int n = 0; n < kMaxTries; ++n) {
        const QString candidate = QDir(folder).filePath(AtomicFile::uniqueName(name, n));
        const QByteArray target = QFile::encodeName(candidate);
        struct stat there {};
        // Device and inode tell that the candidate is the very file being placed. This has to come
        // before the content check, which would find the file equal to itself and then unlink its
        // only name.
        if (::lstat(target.constData(), &there) == 0 && there.st_dev == mine.st_dev &&
            there.st_ino == mine.st_ino) {
            placed = candidate;
            return 0;
        }
        int error = ::link(temporary.constData(), target.constData()) == 0 ? 0 : errno;
        if (error != 0 && error != EEXIST) {
            // No hard links here: an exclusively created placeholder holds
            // the name, and only that placeholder is renamed over.
            const int holder = ::open(target.constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (holder < 0 && errno != EEXIST)
                return errno;
            if (holder >= 0) {
                ::close(holder);
                // A rename between two file systems fails here as well. The placeholder is then
                // removed, and the errno is saved first because unlink() may change it.
                if (::rename(temporary.constData(), target.constData()) != 0) {
                    const int renameError = errno;
                    ::unlink(target.constData());
                    return renameError;
                }
                placed = candidate;
                return 0;
            }
            // Somebody has the name, so the candidate goes through the same content check as after
            // a refused link().
            error = EEXIST;
        }
        if (error == 0) {
            ::unlink(temporary.constData());
            placed = candidate;
            return 0;
        }
        // Taken: kept as it is; the same picture counts as saved.
        if (sameContent(fd, target)) {
            ::unlink(temporary.constData());
            placed = candidate;
            return 0;
        }
    }
    // Reached only when all 10000 candidates were taken by something with other content.
    return EEXIST;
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

// The name is checked by SafeFileName before it is joined to the folder, and its error is passed
// on unchanged.
StorageResult<QString> AtomicFile::pathIn(const QString& folder, const QString& name) {
    const auto safe = SafeFileName::make(name);
    if (!safe.ok())
        return safe;
    return StorageResult<QString>::success(QDir(folder).filePath(*safe.value));
}

QString AtomicFile::uniqueName(const QString& name, int n) {
    if (n <= 0)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // "IMG_0001.JPG" with n = 2 splits at 8 and gives "IMG_0001-2.JPG". A leading dot starts no
    // extension, so ".profile" with n = 1 gives ".profile-1".
    const qsizetype split = dot > 0 ? dot : name.size();
    QString stem = name.left(split);
    const QString tail = QStringLiteral("-%1").arg(n) + name.mid(split);
    const qsizetype tailBytes = tail.toUtf8().size();
    // The limit is in UTF-8 bytes, while chop() counts UTF-16 units. A surrogate pair goes as a
    // whole, so no half character remains, and only the stem shrinks: number and extension stay.
    while (!stem.isEmpty() && stem.toUtf8().size() + tailBytes > SafeFileName::kMaxBytes)
        stem.chop(stem.size() > 1 && stem.back().isLowSurrogate() ? 2 : 1);
    return stem + tail;
}

// lstat() looks at the name itself, so a link counts even when its target is gone.
bool AtomicFile::occupied(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// --- the streaming writer ---------------------------------------------------

AtomicFile::Writer::Writer(QString folder, QString name, Existing existing)
    : m_folder(std::move(folder))
    , m_name(std::move(name))
    , m_existing(existing) {}

// A writer dropped before commit() removes its temporary file; after a successful commit there is
// nothing left for abort() to remove.
AtomicFile::Writer::~Writer() {
    abort();
}

// The errno comes in by value, so the cleanup in abort() cannot change what the message reports.
OptionalStorageError AtomicFile::Writer::fail(int error) {
    return fail(StorageError{StorageError::Kind::WriteFailed,
                             QStringLiteral("Cannot write %1: %2").arg(m_path, reason(error))});
}

OptionalStorageError AtomicFile::Writer::fail(StorageError error) {
    // abort() sets the state to Done, so Failed has to be set after it. The error is kept, and
    // later calls on this writer return it again.
    abort();
    m_state = State::Failed;
    m_error = std::move(error);
    return m_error;
}

OptionalStorageError AtomicFile::Writer::open() {
    // Opening again does nothing when the writer is already open, and repeats the first error when
    // it has failed.
    if (m_state != State::Closed)
        return m_state == State::Failed ? m_error : std::nullopt;
    const auto target = pathIn(m_folder, m_name);
    if (!target.ok())
        return fail(*target.error);
    m_path = *target.value;
    m_safeName = QFileInfo(m_path).fileName();
    m_targetName = QFile::encodeName(m_path);

    struct stat st {};
    const bool present = ::lstat(m_targetName.constData(), &st) == 0;
    const bool link = present && S_ISLNK(st.st_mode);
    // An early answer that spares writing the data. commit() checks again, since the name may be
    // taken in the meantime.
    if (present && m_existing == Existing::Refuse)
        return fail(
            StorageError{StorageError::Kind::Exists, QStringLiteral("%1 exists").arg(m_path)});
    // Unique is not stopped by a link: commitUnique() treats it as a taken name and tries the next
    // one.
    if (link && (m_existing == Existing::Replace || m_existing == Existing::Keep))
        return fail(StorageError{
            StorageError::Kind::WriteFailed,
            QStringLiteral("Cannot write %1: a symbolic link is in the way").arg(m_path)});
    if (present && m_existing == Existing::Keep) {
        // The existing file stays: no temporary file is made, append() drops its data, and
        // commit() returns the existing path.
        m_state = State::Keeping;
        return std::nullopt;
    }

    m_folderName = QFile::encodeName(m_folder.isEmpty() ? QStringLiteral(".") : m_folder);
    // Leftovers are swept before this writer's own temporary file exists.
    TemporaryFiles::sweepOnce(m_folderName);
    m_fd = TemporaryFiles::create(m_folderName, m_temporary);
    if (m_fd < 0)
        return fail(errno);
    // From here on abort() has a temporary file to remove.
    m_state = State::Open;
    // A replaced file keeps its permissions.
    if (present && S_ISREG(st.st_mode) && m_existing != Existing::Unique)
        ::fchmod(m_fd, st.st_mode & 07777);
    return std::nullopt;
}

// Nothing is set aside: this only compares the free space with the need, so that a hopeless copy
// fails before it starts. Space can still run out during append().
OptionalStorageError AtomicFile::Writer::reserve(qint64 bytes) {
    if (m_state != State::Open)
        return m_state == State::Failed ? m_error : std::nullopt;
    struct statvfs fs {};
    // A file system that tells nothing (no blocks) is not judged.
    if (bytes <= 0 || ::fstatvfs(m_fd, &fs) != 0 || fs.f_blocks == 0)
        return std::nullopt;
    // f_bavail counts blocks open to ordinary users: 1000 blocks of 4096 bytes are 4096000 free,
    // so a need of 5000000 fails.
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
    if (m_state == State::Keeping)
        return std::nullopt;
    if (m_state != State::Open)
        return m_state == State::Failed
                   ? m_error
                   : StorageError{StorageError::Kind::WriteFailed,
                                  QStringLiteral("Cannot write %1: not open").arg(m_path)};
    // Once a write fails, fail() removes the temporary file, so a shortened file cannot be
    // committed later.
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
    // The data has to be on disk before the name is given, or a power cut could leave the final
    // name on an incomplete file.
    if (!syncToDisk(m_fd))
        return StorageResult<QString>::failure(*fail(errno));
    // The descriptor (and its lock) is kept until the temporary file has
    // gone from its name, so no sweep takes it meanwhile.
    QString placed = m_path;
    // Only Unique can change the path, so `placed` starts as the planned one and is overwritten
    // there.
    const int error = m_existing == Existing::Unique
                          ? commitUnique(m_fd, m_temporary, m_folder, m_safeName, placed)
                          : commitTemporary(m_temporary, m_targetName, m_existing);
    if (error) {
        // EEXIST here means that the name was taken after open() had found it free.
        if (error == EEXIST && m_existing == Existing::Refuse)
            return StorageResult<QString>::failure(*fail(
                StorageError{StorageError::Kind::Exists, QStringLiteral("%1 exists").arg(m_path)}));
        return StorageResult<QString>::failure(*fail(error));
    }
    // Set before the cleanup, so that a later abort() does not unlink the temporary name again.
    m_state = State::Done;
    TemporaryFiles::forget(m_temporary);
    const int fd = std::exchange(m_fd, -1);
    // The data was synced and is in place already, so a failed close is logged and does not turn
    // the commit into an error.
    if (::close(fd) != 0 && errno != EINTR)
        qWarning().noquote() << QStringLiteral("Closing %1: %2").arg(placed, reason(errno));
    syncFolder(m_folderName);
    m_path = placed;
    return StorageResult<QString>::success(placed);
}

void AtomicFile::Writer::abort() {
    // Removed while still locked, then forgotten.
    if (m_state == State::Open) {
        ::unlink(m_temporary.constData());
        // Only the Open state owns a temporary file; Keeping never made one.
        TemporaryFiles::forget(m_temporary);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Failed is kept so that later calls still return the stored error and not "not open".
    if (m_state != State::Failed)
        m_state = State::Done;
}

// --- whole files ---------------------------------------------------------------

StorageResult<QString> AtomicFile::write(const QString& folder, const QString& name,
                                         const QByteArray& data, Existing existing) {
    // On an early return the writer's destructor removes the temporary file.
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
    struct stat st {};
    // The checks are made on the open descriptor, so they hold for the file that is read even if
    // its name changes hands.
    if (::fstat(in, &st) != 0)
        return cannotRead(errno);
    if (!S_ISREG(st.st_mode))
        return cannotRead(EINVAL);

    Writer writer(folder, name, existing);
    if (auto error = writer.open())
        return StorageResult<QString>::failure(*error);
    if (auto error = writer.reserve(st.st_size))
        return StorageResult<QString>::failure(*error);
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    // The copy runs to the end of the file and not to st_size, which serves only the space check.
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

StorageResult<QString> AtomicFile::moveUnique(const QString& source, const QString& folder,
                                              const QString& name) {
    // Checked before the source is touched, so an unusable name leaves the picture where it was.
    const auto safe = SafeFileName::make(name);
    if (!safe.ok())
        return safe;
    const QByteArray from = QFile::encodeName(source);
    const int fd = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A failed open has its own errno; for a link, a folder or another odd source one of the
        // two branches supplies the reason.
        const int error = fd < 0 ? errno : EINVAL;
        if (fd >= 0)
            ::close(fd);
        return StorageResult<QString>::failure(
            {StorageError::Kind::ReadFailed,
             QStringLiteral("Cannot move \"%1\": %2").arg(source, reason(error))});
    }
    const auto closeSource = qScopeGuard([fd] { ::close(fd); });
    QString placed;
    // The source itself plays the part of the temporary file: it loses its old name only once it
    // has the new one, or once a file with equal bytes is found there. On an error it keeps its
    // old name.
    if (const int error = commitUnique(fd, from, folder, *safe.value, placed))
        return StorageResult<QString>::failure(
            {StorageError::Kind::WriteFailed, QStringLiteral("Cannot move \"%1\" into \"%2\": %3")
                                                  .arg(source, folder, reason(error))});
    syncFolder(QFile::encodeName(folder));
    return StorageResult<QString>::success(placed);
}

StorageError AtomicFile::tooLargeToHold(const QString& what, qint64 maxBytes) {
    return {StorageError::Kind::ReadFailed,
            QStringLiteral("%1 is too large to hold in memory (more than %2 bytes)")
                .arg(what)
                .arg(maxBytes)};
}

StorageResult<QByteArray> AtomicFile::read(const QString& path, qint64 maxBytes) {
    QFile file(path);
    // Unlike copy() and moveUnique(), this follows a symbolic link.
    if (!file.open(QIODevice::ReadOnly)) {
        return StorageResult<QByteArray>::failure(
            {StorageError::Kind::ReadFailed,
             QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())});
    }
    // The size of the file opened, not of whatever had the name before.
    struct stat st {};
    // A negative limit means no limit, and a file of exactly `maxBytes` is still read.
    if (maxBytes >= 0 && ::fstat(file.handle(), &st) == 0 && st.st_size > maxBytes)
        return StorageResult<QByteArray>::failure(tooLargeToHold(path, maxBytes));
    QByteArray data = file.readAll();
    // readAll() returns what it got before an error, so without this check part of a file could
    // pass for the whole.
    if (file.error() != QFileDevice::NoError) {
        return StorageResult<QByteArray>::failure(
            {StorageError::Kind::ReadFailed,
             QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())});
    }
    return StorageResult<QByteArray>::success(std::move(data));
}
