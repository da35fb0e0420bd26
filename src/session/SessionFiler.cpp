/*
 * Files one finished picture into a session folder and reports where it ended up. With a template,
 * file() reads the EXIF first, settles the wanted path, has makeFolders() prepare the subfolders
 * and moves the picture there; sidecar and JPEG metadata come last, so they land at the final
 * path. A step that fails adds a line to the outcome's problems and the later steps go on with the
 * path the picture has by then.
 */
#include "session/SessionFiler.h"

#include "library/ExifReader.h"
#include "storage/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Only a dot in the file name counts: "/a.b/IMG_1.JPG" gives "/a.b/IMG_1", while "/a/.hidden" and
// "/a/IMG_1" come back whole.
QString stemOf(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? path.left(path.size() - (name.size() - dot)) : path;
}

} // namespace

StorageResult<QString> SessionFiler::makeFolders(const QString& root, const QString& relative) {
    QString folder = root;
    // For "2024/05" this makes root/2024, then root/2024/05. An empty `relative` returns `root` as
    // it is.
    for (const QString& piece : relative.split(u'/', Qt::SkipEmptyParts)) {
        folder = QDir(folder).filePath(piece);
        const QByteArray name = QFile::encodeName(folder);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 && ::mkdir(name.constData(), 0755) != 0 &&
            errno != EEXIST)
            return StorageResult<QString>::failure(
                {StorageError::Kind::WriteFailed,
                 QStringLiteral("Cannot make the folder \"%1\"").arg(folder)});
        // Looked at again after mkdir(), which may have met EEXIST. lstat() does not follow a
        // link, so a link to a folder fails S_ISDIR and is refused.
        if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return StorageResult<QString>::failure(
                {StorageError::Kind::Exists,
                 QStringLiteral("\"%1\" is not a folder of its own").arg(folder)});
    }
    return StorageResult<QString>::success(folder);
}

SessionFiler::Outcome SessionFiler::file(const Request& request) {
    Outcome outcome{request.path, stemOf(request.path), request.facts, {}};
    if (!request.nameTemplate.isEmpty()) {
        outcome.facts.readExif(ExifReader::readFile(request.path));
        QString wanted;
        // The partner's stem is already a full path, so the template is not rendered again; only
        // this picture's own suffix is added.
        if (!request.sharedStem.isEmpty()) {
            wanted = request.sharedStem;
            if (!outcome.facts.ext.isEmpty())
                wanted += u'.' + QFileInfo(request.path).suffix();
        } else {
            const auto rendered = request.nameTemplate.render(outcome.facts);
            if (rendered.ok())
                wanted = QDir(request.folder).filePath(*rendered.value);
            else
                outcome.problems << rendered.error->description;
        }
        if (!wanted.isEmpty()) {
            const QFileInfo target(wanted);
            // A rendered name may hold "/" or "..", so the folder is judged relative to the
            // session folder before anything is made.
            const QString inside = QDir(request.folder).relativeFilePath(target.path());
            const auto folder =
                inside.startsWith(QStringLiteral(".."))
                    ? StorageResult<QString>::failure(
                          {StorageError::Kind::UnsafeName,
                           QStringLiteral("\"%1\" is outside the session folder").arg(wanted)})
                    : makeFolders(request.folder, inside == u"." ? QString() : inside);
            const auto moved =
                folder.ok() ? AtomicFile::moveUnique(request.path, *folder.value, target.fileName())
                            : StorageResult<QString>::failure(*folder.error);
            if (moved.ok()) {
                outcome.path = *moved.value;
                // A name taken already gave this one "-n"; the partner
                // follows it only when the stem is its own.
                outcome.stem = stemOf(outcome.path);
            } else {
                // The path and stem stay those of the request, so a sidecar still lands beside the
                // unmoved picture.
                outcome.problems << moved.error->description;
            }
        }
    }
    if (request.writeSidecar)
        if (const auto error = XmpSidecar::write(outcome.path, request.metadata))
            outcome.problems << error->description;
    if (request.intoJpeg && XmpSidecar::isJpegName(outcome.path))
        if (const auto error = XmpSidecar::writeIntoJpeg(outcome.path, request.metadata))
            outcome.problems << error->description;
    return outcome;
}
